# Set-up commands: `make run` runs the instrument on the simulator, `make test` runs every test.
BUILD ?= build
ROOT ?= run-root
TYPE ?= 3
ARGS ?=
CMAKE_FLAGS ?=
CTEST_FLAGS ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

DEBIAN_PACKAGES = cmake ninja-build g++ make googletest libgtest-dev libgmock-dev \
	libbenchmark-dev nlohmann-json3-dev python3 python3-serial socat clang clang-format \
	libclang-rt-dev libsodium-dev

.PHONY: all deps build run test clean

all: build

# Installs what is missing when run as root; otherwise names it.
deps:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then apt-get update && apt-get install -y $$missing; \
	  else echo "missing Debian packages:$$missing (install them as root: apt-get install$$missing)"; exit 1; fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	ninja -C $(BUILD)

# A demo installation is seeded into $(ROOT) when it has none; the console runs in this terminal.
run: build
	@mkdir -p $(ROOT)
	@if [ ! -e $(ROOT)/QRV/RAD.ID ] && [ ! -e $(ROOT)/QRV/QRV.CFG ]; then \
	  $(BUILD)/qrv --seed $(TYPE) --root $(ROOT); fi
	$(BUILD)/qrv --root $(ROOT) --console ansi $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

clean:
	rm -rf $(BUILD)
