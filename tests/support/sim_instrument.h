// A simulated instrument for tests: a temporary installation root, a fast and seeded simulated
// world attached to the platform, and the program state at power-up.
#pragma once

#include "sim/world.h"
#include <memory>
#include <string>

namespace test {

// A fixed start time (2026-12-18 06:13:20 UTC), so that runs do not depend on the wall clock.
constexpr int64_t DEFAULT_START_TIME = 819267200;

class SimInstrument {
  public:
    // Scenario text (JSON) merged over the defaults; the start time is fixed unless it sets one.
    explicit SimInstrument(const std::string& scenarioJson = "{}");
    ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    sim::World& world() { return *world_; }
    const std::string& root() const { return root_; }

    // Files under the root; relative paths as on the host ("QRV/RAD.ID").
    void writeFile(const std::string& relative, const std::string& bytes);
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // RAD.ID with the type and a QRV.CFG of 23 lines of zeros with the usual tens.
    void writeMinimalInstallation(int type = 3);

    // Pushes a key onto the local keyboard once the virtual clock has reached `ns`.
    void keyAt(uint64_t ns, int key);
    // Pushes a key `delayNs` after start-up has finished (the housekeeping labels are written).
    void keyAfterStartUp(uint64_t delayNs, int key);
    // When start-up finished (virtual ns), or 0 while it runs.
    uint64_t startUpEnd() const { return *startUpEnd_; }
    // Runs Main as the program does (restarts after a reset); returns its exit status.
    int runMain();

    std::string row(int r) const; // screen row as stored, 80 characters
    int colourAt(int column, int row) const;

  private:
    std::string root_;
    std::unique_ptr<sim::World> world_;
    struct PendingKey {
        uint64_t ns;
        int key;
    };
    std::shared_ptr<std::vector<PendingKey>> keys_;
    std::shared_ptr<std::vector<PendingKey>> keysAfterStartUp_;
    std::shared_ptr<uint64_t> startUpEnd_;
};

// Reads a whole host file; "" when absent.
std::string ReadHostFile(const std::string& path);
// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir(const char* tag);
void RemoveTree(const std::string& path);

} // namespace test
