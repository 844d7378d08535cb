#include "app/run_program.h"
#include "app/command_line.h"
#include "core/config/seed_installation.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

int RunProgram() {
    for (;;) {
        try {
            ResetProgramState();
            platform::ClearKeys();
            return Main();
        } catch (const platform::SystemReset&) {
            // The computer restarts: open files are lost as they are, the program begins anew.
            platform::CloseOpenFiles();
        } catch (const platform::TerminateRequest&) {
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
    if (world.hostLink()) std::printf("host-link %s\n", world.hostLinkUrl().c_str());
    if (!cl.control.empty()) {
        if (std::string error = world.openControl(cl.control); !error.empty()) return error;
        std::printf("control %s\n", world.controlUrl().c_str());
    }
    return "";
}

int SeedDemoInstallation(int type, bool force) {
    if (SeedInstallation(type, force) != 1) {
        std::fprintf(stderr, "qrv: no demo installation written (one exists; --force replaces it)\n");
        return 1;
    }
    std::printf("demo installation of radiometer type %d written\n", type);
    return 0;
}

bool ScenarioNamesRadiometerType(const std::string& scenarioFile) {
    if (scenarioFile.empty()) return false;
    std::ifstream in(scenarioFile, std::ios::binary);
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
    for (int i = 0; i < int(in.gcount()) && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        type = type * 10 + (text[i] - '0');
    if (digits > 0 && type >= 1 && type <= 18) scenario.put("radiometer.type", type);
}
