/*
 * Sets up a simulated instrument on top of platform and program state that is shared by the whole
 * process. The constructor makes a temporary root, builds the world from the scenario and attaches
 * it, then clears the console, the keys and the program state; the destructor detaches the world
 * and deletes the root. Key presses wait in lists with virtual times, and a hook on the world's
 * clock delivers them. Since detaching simply attaches null, instruments should live one after
 * another, not side by side.
 */
#include "tests/support/sim_instrument.h"
#include "app/run_program.h"
#include "core/state.h"
#include "platform/platform_setup.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

namespace fs = std::filesystem;

std::string MakeTempDir(const char* tag) {
    std::string pattern =
        (fs::temp_directory_path() / (std::string("qrv-") + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
    // null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) std::abort();
    return buffer.data();
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // Read-only files inside must become writable for removal by non-root users.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); ++it)
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    // Tried even if the loop above stopped early at an error; the error code keeps a failed
    // removal from throwing.
    fs::remove_all(path, ec);
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

SimInstrument::SimInstrument(const std::string& scenarioJson)
    : root_(MakeTempDir("root")), keys_(std::make_shared<std::vector<PendingKey>>()),
      keysAfterStartUp_(std::make_shared<std::vector<PendingKey>>()),
      startUpEnd_(std::make_shared<uint64_t>(0)) {
    sim::Scenario scenario;
    scenario.put("start_time", DEFAULT_START_TIME);
    // Loaded after the default has been put, so that a start time in the text takes its place.
    scenario.loadText(scenarioJson);
    world_ = std::make_unique<sim::World>(std::move(scenario));
    world_->clock.setSpeed(sim::Speed::Fast);
    world_->setConsole(platform::ConsoleForWorld());
    // The hook holds its own shared pointers, so the lists stay valid as long as the clock keeps
    // the hook, in whatever order the members are destroyed.
    auto keys = keys_;
    auto later = keysAfterStartUp_;
    auto startUpEnd = startUpEnd_;
    sim::World* world = world_.get();
    world_->clock.addServiceHook([keys, later, startUpEnd, world] {
        // The last step of start-up writes the housekeeping labels of row 20.
        if (*startUpEnd == 0 && platform::RowWriteCount(20) > 0) {
            *startUpEnd = world->clock.now();
            // Delays become absolute times here: if start-up ends at 2 s, a key with a delay of
            // 500 ms is due at 2.5 s.
            for (const PendingKey& k : *later) keys->push_back(PendingKey{*startUpEnd + k.ns, k.key});
            later->clear();
        }
        // The index moves on only when nothing was erased, because erase shifts the next key into
        // place i. Keys due in the same call are pushed in list order, not by their times.
        for (size_t i = 0; i < keys->size();) {
            if ((*keys)[i].ns <= world->clock.now()) {
                platform::PushKey((*keys)[i].key);
                keys->erase(keys->begin() + long(i));
            } else {
                ++i;
            }
        }
    });
    platform::Options options;
    options.root = root_;
    options.backend = platform::Backend::Sim;
    options.console = platform::ConsoleMode::None;
    platform::Configure(options);
    platform::AttachWorld(world_.get());
    platform::ResetConsole();
    platform::ClearKeys();
    ResetProgramState();
    fs::create_directories(root_ + "/QRV");
}

SimInstrument::~SimInstrument() {
    // Files are closed before the tree that holds them is deleted. The world is detached while it
    // still exists, as world_ is destroyed only after this body.
    platform::CloseOpenFiles();
    platform::AttachWorld(nullptr);
    platform::ClearKeys();
    RemoveTree(root_);
}

// Creates missing parent directories and replaces an existing file. Binary mode keeps line ends
// exactly as given.
void SimInstrument::writeFile(const std::string& relative, const std::string& bytes) {
    fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string SimInstrument::readFile(const std::string& relative) const {
    return ReadHostFile(root_ + "/" + relative);
}

bool SimInstrument::exists(const std::string& relative) const {
    return fs::exists(fs::path(root_) / relative);
}

void SimInstrument::writeMinimalInstallation(int type) {
    writeFile("QRV/RAD.ID", std::to_string(type) + "\r\n");
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        const char* value = line == 12 ? "4" : line == 18 ? "3" : line == 19 ? "1" : "0";
        cfg += std::string(value) + " // line " + std::to_string(line) + "\r\n";
    }
    writeFile("QRV/QRV.CFG", cfg);
}

void SimInstrument::keyAt(uint64_t ns, int key) { keys_->push_back(PendingKey{ns, key}); }

// Until start-up ends its time is unknown, so the key waits with its bare delay and the clock hook
// converts it. Afterwards the due time is computed at once.
void SimInstrument::keyAfterStartUp(uint64_t delayNs, int key) {
    if (*startUpEnd_ != 0)
        keys_->push_back(PendingKey{*startUpEnd_ + delayNs, key});
    else
        keysAfterStartUp_->push_back(PendingKey{delayNs, key});
}

int SimInstrument::runMain() {
    return RunProgram();
}

std::string SimInstrument::row(int r) const {
    return platform::ScreenRow(r);
}

int SimInstrument::colourAt(int column, int r) const {
    return platform::ScreenCell(column, r).colour;
}

} // namespace test
