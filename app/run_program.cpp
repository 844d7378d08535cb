/*
 * Runs the control program again after each reset, and prepares what it runs on. For a simulated
 * run, the radiometer type is taken from the installation and the endpoints are opened before
 * RunProgram is entered. Seeding is a separate path that writes an installation, its calibration
 * and optionally a key, then reports an exit status.
 */
#include "app/run_program.h"
#include "acq/calibration.h"
#include "app/command_line.h"
#include "core/config/seed_installation.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "platform/platform_setup.h"
#include "platform/program_restart.h"
#include "platform/program_signature.h"
#include "sim/world.h"
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

// Leaves the loop only with Main's own status or, after a termination request, with 0. A reset
// falls out of its handler and goes round again.
int RunProgram() {
    for (;;) {
        try {
            // Globals survive the exception that signals a reset, so they are put back before each
            // start, as a real reboot would do.
            ResetProgramState();
            platform::ClearKeys();
            return Main();
        } catch (const platform::SystemReset&) {
            // The computer restarts: open files are lost as they are, the program begins anew,
            // from the installation's program file when it may run.
            platform::CloseOpenFiles();
            // If this call returns, or restarting by exec is off, the loop starts the same program
            // again within this process.
            if (platform::CurrentOptions().restartByExec) platform::RestartChosenProgram();
        } catch (const platform::TerminateRequest&) {
            // An exception thrown inside a handler is not caught by the handlers beside it, so
            // storing needs its own try block. Files are closed afterwards whether or not storing
            // succeeded.
            try {
                StoreOpenDataFiles();
            } catch (...) {
                // a second signal or a reset while storing ends the program as it is
            }
            platform::CloseOpenFiles();
            return 0;
        }
    }
}

std::string OpenEndpoints(sim::World& world, const CommandLine& cl) {
    if (std::string error = world.openHostLink(cl.hostLink, cl.hostLinkBind, cl.cable);
        !error.empty())
        return error;
    // Prints the address the world reports, not the text of the option. If the control endpoint
    // then fails, this line has already been written.
    if (world.hostLink()) std::printf("host-link %s\n", world.hostLinkUrl().c_str());
    if (!cl.control.empty()) {
        if (std::string error = world.openControl(cl.control); !error.empty()) return error;
        std::printf("control %s\n", world.controlUrl().c_str());
    }
    return "";
}

int SeedDemoInstallation(const CommandLine& cl) {
    sim::Scenario scenario;
    try {
        if (!cl.scenarioFile.empty()) scenario.loadFile(cl.scenarioFile);
    } catch (const sim::ScenarioError& e) {
        std::fprintf(stderr, "qrv: %s\n", e.what());
        return 2;
    }
    uint8_t key[32];
    // The key is checked before anything is written, so a mistyped one leaves no partly made
    // installation. The 32 decoded bytes serve only this check; the installing call below gets the
    // text again.
    if (!cl.programKey.empty() && !platform::ParseVerificationKey(cl.programKey, key)) {
        std::fprintf(stderr, "qrv: --program-key is not a key of 64 hexadecimal digits\n");
        return 1;
    }
    if (SeedInstallation(cl.seedType, cl.force) != 1) {
        std::fprintf(stderr,
                     "qrv: no demo installation written (one exists; --force replaces it)\n");
        return 1;
    }
    // The factory calibration holds the simulated receivers' true parameters, so the demo
    // instrument measures true brightness temperatures from its first second.
    float gain[MAX_CHANNELS] = {}, tsys[MAX_CHANNELS] = {}, alpha[MAX_CHANNELS] = {},
          tn[MAX_CHANNELS] = {};
    for (int receiver = 1; receiver <= 2; ++receiver) {
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            // Receiver 2 follows receiver 1 in one array: with 7 channels each, receiver 2 channel
            // 3 is slot 1 * 7 + 3 = 10, read from paths such as "receivers.2.Gain.3".
            const int slot = (receiver - 1) * CHANNELS_PER_RECEIVER + c;
            const std::string base = "receivers." + std::to_string(receiver) + ".";
            const std::string index = "." + std::to_string(c);
            gain[slot] = float(scenario.number(base + "Gain" + index));
            tsys[slot] = float(scenario.number(base + "Tsys" + index));
            alpha[slot] = float(scenario.number(base + "Alpha" + index));
            tn[slot] = float(scenario.number(base + "Tn" + index));
        }
    }
    // The offset is 11323 days of 86400 seconds, so a Unix time of 978307260 becomes 60.
    const InstrumentTime now = InstrumentTime(std::time(nullptr) - 978307200); // 1970 -> 2001
    if (WriteFactoryCalibration(cl.seedType, gain, tsys, alpha, tn, now) != 1) {
        std::fprintf(stderr, "qrv: the factory calibration could not be written\n");
        return 1;
    }
    if (!cl.programKey.empty() && !platform::InstallVerificationKey(cl.programKey)) {
        std::fprintf(stderr, "qrv: the verification key could not be written\n");
        return 1;
    }
    std::printf("demo installation of radiometer type %d written\n", cl.seedType);
    return 0;
}

bool ScenarioNamesRadiometerType(const std::string& scenarioFile) {
    if (scenarioFile.empty()) return false;
    std::ifstream in(scenarioFile, std::ios::binary);
    // With exceptions off, an unreadable or malformed file gives a discarded value, which is not
    // an object, so the answer is false. The contains tests must precede the lookups, because
    // indexing a const object by an absent key is undefined.
    const nlohmann::json text = nlohmann::json::parse(in, nullptr, false);
    return text.is_object() && text.contains("radiometer") && text["radiometer"].is_object() &&
           text["radiometer"].contains("type");
}

void SimulateInstalledRadiometerType(sim::Scenario& scenario) {
    std::string path;
    if (!platform::MapDosPath("C:\\QRV\\RAD.ID", false, &path)) return;
    std::ifstream in(path, std::ios::binary);
    char text[2] = {};
    in.read(text, 2);
    int type = 0, digits = 0;
    // Only characters actually read are looked at, up to the first that is no digit: "12" gives 1
    // * 10 + 2 = 12, and "7" before a line end gives 7. A missing or empty file gives no digits
    // and leaves the scenario's type alone.
    for (int i = 0; i < int(in.gcount()) && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        type = type * 10 + (text[i] - '0');
    if (digits > 0 && type >= 1 && type <= 18) scenario.put("radiometer.type", type);
}
