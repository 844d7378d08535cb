// Digests of fixed fast-mode runs: the screen, every file under the installation root and the
// virtual time at the end, one line per run. Two builds that print the same lines simulate the
// same instrument; compare them whenever the simulator's plumbing changes.
//   sim_digest        one line per run
//   sim_digest -v     also one line per file
//   sim_digest -k DIR keeps a copy of each run's root under DIR
#include "acq/calibration.h"
#include "platform/platform_setup.h"
#include "tests/support/run_bench.h"
#include "tests/support/sim_instrument.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

uint64_t Fnv1a(const std::string& bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool verbose = false;
const char* keepUnder = nullptr; // copies of the roots, to look at a difference

void Report(const std::string& name, const std::string& root, uint64_t ns) {
    if (keepUnder) {
        std::string copy = std::string(keepUnder) + "/" + name;
        for (char& c : copy)
            if (c == ' ') c = '_';
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::filesystem::copy(root, copy, std::filesystem::copy_options::recursive);
    }
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] =
                test::ReadHostFile(entry.path().string());
    uint64_t all = Fnv1a("");
    for (auto& [path, bytes] : files) {
        all = Fnv1a(path, all);
        all = Fnv1a(bytes, all);
        if (verbose)
            std::printf("  %s %zu %016llx\n", path.c_str(), bytes.size(),
                        (unsigned long long)Fnv1a(bytes));
    }
    std::printf("%-24s t=%llu screen=%016llx files=%zu/%016llx\n", name.c_str(),
                (unsigned long long)ns, (unsigned long long)Fnv1a(platform::ScreenText()),
                files.size(), (unsigned long long)all);
    std::fflush(stdout);
}

void Standby(int type) {
    test::SimInstrument qrv(R"({"seed": 7, "disk": {"free_kb": 400000}})");
    qrv.writeMinimalInstallation(type);
    qrv.keyAfterStartUp(20 * sim::NS_PER_S, 'q');
    qrv.runMain();
    Report("standby type " + std::to_string(type), qrv.root(), qrv.world().clock.now());
}

// The demo installation's factory calibration carries the wall-clock date it was written;
// written again with a fixed date, so that the run depends on nothing outside.
void FixFactoryCalibrationDate(const sim::Scenario& scenario) {
    float gain[MAX_CHANNELS] = {}, tsys[MAX_CHANNELS] = {}, alpha[MAX_CHANNELS] = {},
          tn[MAX_CHANNELS] = {};
    for (int receiver = 1; receiver <= 2; ++receiver)
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            const int slot = (receiver - 1) * CHANNELS_PER_RECEIVER + c;
            const std::string base = "receivers." + std::to_string(receiver) + ".";
            const std::string index = "." + std::to_string(c);
            gain[slot] = float(scenario.number(base + "Gain" + index));
            tsys[slot] = float(scenario.number(base + "Tsys" + index));
            alpha[slot] = float(scenario.number(base + "Alpha" + index));
            tn[slot] = float(scenario.number(base + "Tn" + index));
        }
    WriteFactoryCalibration(3, gain, tsys, alpha, tn, 800000000);
}

void ConstantAngleRun() {
    // The free disk space is fixed too (housekeeping records report it).
    runtest::RunBench bench(
        R"({"scene": {"fixed_temperature": 150.0}, "disk": {"free_kb": 400000}, "seed": 7})");
    FixFactoryCalibrationDate(sim::Scenario());
    bench.uploadAndStart(runtest::MakeBatch({runtest::ConstantAngleDefinition(
        40, "\"AutonomousOperation\": 1, \"DetectorVoltageRecording\": 1")}));
    bench.pollEverySecond(true);
    bool running = false;
    bench.run([&](const runtest::Received& r) { return runtest::RunHasEnded(r, &running); },
              160 * runtest::S);
    Report("constant-angle type 3", bench.qrv.root(), bench.now());
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) verbose = true;
        if (std::strcmp(argv[i], "-k") == 0 && i + 1 < argc) keepUnder = argv[++i];
    }
    for (int type = 1; type <= 18; ++type)
        Standby(type);
    ConstantAngleRun();
    return 0;
}
