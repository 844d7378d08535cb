#include "app/run_program.h"
#include "app/command_line.h"
#include "core/config/seed_installation.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include <cstdio>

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
