// A simulated instrument for fuzz targets that go through files: drive C: is a directory of this
// process, in memory where the machine has a memory file system (every input writes and reads
// files, which on a disk waits for the disk), removed when the run ends normally.
#pragma once

#include "platform/platform_setup.h"
#include "sim/world.h"
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

inline std::string ScratchRootPath(const char* tag) {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    return (base / (std::string("qrv-fuzz-") + tag + "-" + std::to_string(getpid()))).string();
}

// Creates root/dataDirectory, attaches a fast simulated world with drive C: at root and
// returns it; the directory goes when the process exits normally (a crash keeps it).
inline sim::World& AttachScratchWorld(const std::string& root, const std::string& dataDirectory) {
    auto* world = new sim::World();
    world->clock.setSpeed(sim::Speed::Fast);
    std::filesystem::create_directories(root + "/" + dataDirectory);
    static std::string removed;
    removed = root;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removed, ignored);
    });
    platform::Options options;
    options.root = root;
    options.backend = platform::Backend::Sim;
    options.console = platform::ConsoleMode::None;
    platform::Configure(options);
    platform::AttachWorld(world);
    return *world;
}

} // namespace fuzzsupport
