// Fuzzes the host link's frame receivers on both cables. The input is a script for the host end
// of COM1: bytes to send, handshake line levels and pauses, played on the virtual clock while
// the instrument takes frames. A frame the receiver delivers must have been sent, with correct
// checksums, as a whole; every receive must return within its time-outs.
#include "core/state.h"
#include "hostlink/host_link.h"
#include "hostlink/serial_port.h"
#include "platform/platform_setup.h"
#include "sim/uart16550.h"
#include "sim/world.h"
#include "tests/support/link_limits.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The bus runs ten times slower than the real one, so that the time-out unit T of 200 polls
// spans the 2 ms of virtual time it would take at 1 us per access.
constexpr uint64_t ACCESS_NS = 10000;
constexpr int32_t UNIT = 200;

// Pause opcodes in the script (see ScriptedLine).
constexpr uint8_t FIRST_PAUSE = 192;
constexpr uint64_t PAUSE_STEP_NS = 50000;
// The receivers wait at most one unit T for any byte or line, so a silence beyond T only ends
// the receive by its time-out. Sixteen units of pauses in all leave room for a time-out on every
// attempt of a repeated frame; scripts that pause longer cost polling time and reach nothing
// new, and are skipped.
constexpr uint64_t MAX_PAUSE_NS = 16 * UNIT * ACCESS_NS;

uint64_t TotalPauseNs(const uint8_t* script, size_t size) {
    uint64_t total = 0;
    for (size_t at = 0; at < size;) {
        const uint8_t op = script[at++];
        if (op < 128)
            at += op + 1u;
        else if (op >= FIRST_PAUSE)
            total += uint64_t(op - (FIRST_PAUSE - 1)) * PAUSE_STEP_NS;
    }
    return total;
}

class ScriptedLine : public sim::SerialFarEnd {
  public:
    ScriptedLine(sim::Uart16550& uart, bool twoWire, const uint8_t* script, size_t size)
        : uart_(uart), twoWire_(twoWire), script_(script), size_(size) {
        uart_.attachFarEnd(this);
        uart_.setModemInputs(false, false, false, false);
    }
    ~ScriptedLine() override { uart_.attachFarEnd(nullptr); }

    void byteFromUart(uint8_t, bool, uint64_t) override {}
    void linesFromUart(bool dtr, bool, uint64_t) override {
        if (twoWire_) uart_.setCts(dtr);
    }
    // Opcode byte: 0..127 sends the next (op + 1) script bytes; 128..191 sets CTS and RI from
    // bits 0 and 1 (six-wire only); 192..255 pauses (op - 191) x 50 us. Called on every port
    // access, so left uninstrumented: the receiver's coverage is what guides the fuzzing.
    __attribute__((no_sanitize("coverage"))) void advanceTo(uint64_t ns) override {
        while (position_ < size_ && next_ <= ns) {
            const uint8_t op = script_[position_++];
            if (op < 128) {
                const size_t n = std::min<size_t>(op + 1u, size_ - position_);
                uart_.sendToUart(script_ + position_, n);
                sent.insert(sent.end(), script_ + position_, script_ + position_ + n);
                position_ += n;
            } else if (op < FIRST_PAUSE) {
                if (!twoWire_) uart_.setModemInputs((op & 1) != 0, false, (op & 2) != 0, false);
            } else {
                next_ = ns + uint64_t(op - (FIRST_PAUSE - 1)) * PAUSE_STEP_NS;
            }
        }
    }
    bool done() const { return position_ >= size_; }

    std::vector<uint8_t> sent;

  private:
    sim::Uart16550& uart_;
    bool twoWire_;
    const uint8_t* script_;
    size_t size_;
    size_t position_ = 0;
    uint64_t next_ = 0;
};

sim::World& TheWorld() {
    static sim::World* world = [] {
        auto* w = new sim::World();
        w->clock.setSpeed(sim::Speed::Fast);
        w->bus.setAccessNs(ACCESS_NS);
        platform::Options options;
        static const std::string root =
            (std::filesystem::temp_directory_path() / "qrv-fuzz-root").string();
        std::filesystem::create_directories(root + "/QRV");
        options.root = root;
        options.backend = platform::Backend::Sim;
        options.console = platform::ConsoleMode::None;
        platform::Configure(options);
        platform::AttachWorld(w);
        return w;
    }();
    return *world;
}

bool WasSentWhole(const std::vector<uint8_t>& sent, const uint8_t* data, int32_t n, int32_t kind) {
    std::vector<uint8_t> frame{uint8_t(n + 2), uint8_t(kind)};
    frame.insert(frame.end(), data, data + n);
    uint8_t s1 = 0, s2 = 0;
    for (uint8_t b : frame) {
        s1 = uint8_t(s1 + b);
        s2 = uint8_t(s2 + s1);
    }
    frame.push_back(s1);
    frame.push_back(s2);
    return std::search(sent.begin(), sent.end(), frame.begin(), frame.end()) != sent.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1 || TotalPauseNs(input + 1, size - 1) > MAX_PAUSE_NS) return 0;
    sim::World& world = TheWorld();
    // Only what a receive reads: the whole program state would cost megabytes of clearing.
    State = InstrumentState{};
    HostLink.PollOnce = 0;
    State.TwoWireMode = input[0] & 1;
    State.LinkTimeoutCount = UNIT;
    InitSerialPort(1, 115200);
    ScriptedLine line(world.uart(1), State.TwoWireMode != 0, input + 1, size - 1);
    // Receives until the script has played out and one more unit has passed without a frame.
    for (int quiet = 0; quiet < 2;) {
        uint8_t buffer[FRAME_BUFFER_SIZE];
        int32_t n = -1, kind = -1;
        const uint64_t start = world.clock.now();
        const int32_t ok = ReceiveFrame(buffer, &n, &kind);
        const uint64_t took = world.clock.now() - start;
        const int64_t limit =
            test::LongestReceiveAccesses(UNIT, State.TwoWireMode != 0, int64_t(line.sent.size()));
        if (took > uint64_t(limit) * ACCESS_NS) {
            std::fprintf(stderr, "receive took %llu ns\n", (unsigned long long)took);
            std::abort();
        }
        if (ok) {
            if (n < 0 || n > MAX_FRAME_DATA || !WasSentWhole(line.sent, buffer, n, kind)) {
                std::fprintf(stderr, "delivered a frame of %d bytes that was never sent\n", n);
                std::abort();
            }
        }
        if (line.done() && !ok) ++quiet;
    }
    world.uart(1).purgeToUart();
    return 0;
}
