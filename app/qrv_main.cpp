// qrv: the instrument's control program, on the simulated instrument or on its own computer.
#include "app/command_line.h"
#include "app/run_program.h"
#include "core/platform/platform.h"
#include "platform/backends.h"
#include "platform/platform_setup.h"
#include "platform/program_restart.h"
#include "sim/world.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only passes the request on; the orderly end, with data files stored, happens where RunProgram
// catches TerminateRequest.
void OnTerminateSignal(int) {
    platform::RequestTerminate();
}

// Runs after the console has stopped and replaces an older file; an empty path means that no
// screen text was asked for.
void WriteScreenFile(const std::string& path) {
    if (path.empty()) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << platform::ScreenText();
}

// Returns the status instead of exiting, so that main can end with it directly. Status 2 also
// covers a bad scenario and endpoints that do not open.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "qrv: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    if (std::string error = ParseCommandLine(argc, argv, &cl); !error.empty())
        return UsageError(error + " (qrv --help)");
    if (cl.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // A demo installation may go into a new directory; a run needs an existing one.
    std::error_code created;
    // A failure is only kept in the error code here; the directory test below decides, and adds
    // its text to the message.
    if (cl.seedType >= 0) std::filesystem::create_directories(cl.root, created);
    struct stat st;
    if (stat(cl.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return UsageError("root '" + cl.root + "' is not a directory" +
                          (created ? " (" + created.message() + ")" : ""));

    platform::Options options;
    options.root = cl.root;
    options.backend = cl.direct ? platform::Backend::Direct : platform::Backend::Sim;
    // An explicit choice wins; without one, ANSI output needs a terminal, so redirected output
    // stays free of control sequences. Seeding turns the console off in either case.
    const bool ansi = cl.console.empty() ? isatty(STDOUT_FILENO) != 0 : cl.console == "ansi";
    options.console =
        ansi && cl.seedType < 0 ? platform::ConsoleMode::Ansi : platform::ConsoleMode::None;
    options.restartByExec = !cl.direct;
    platform::Configure(options);

    // Seeding ends here, before an uploaded program could take over and before a world exists.
    if (cl.seedType >= 0) return SeedDemoInstallation(cl);
    // Runs the installation's uploaded program instead when it verifies.
    platform::StartChosenProgram(argc, argv);

    std::signal(SIGTERM, OnTerminateSignal);
    std::signal(SIGINT, OnTerminateSignal);
    // A host that closes its connection then causes a failed write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    if (cl.direct) {
        const char* error = nullptr;
        if (!platform::DirectOpen(&error)) return UsageError(error);
        platform::StartConsole();
        const int status = RunProgram();
        platform::StopConsole();
        WriteScreenFile(cl.screenFile);
        return status;
    }

    sim::Scenario scenario;
    try {
        if (!cl.scenarioFile.empty()) scenario.loadFile(cl.scenarioFile);
    } catch (const sim::ScenarioError& e) {
        return UsageError(e.what());
    }
    // The installed type is applied only when the scenario file is silent about it, and before the
    // world takes the scenario over.
    if (!ScenarioNamesRadiometerType(cl.scenarioFile)) SimulateInstalledRadiometerType(scenario);
    // After a restart the simulated clock goes on from where the reset found it.
    if (const char* clock = std::getenv(platform::CLOCK_AT_RESTART_VARIABLE)) {
        // Put after the file is loaded, so it replaces a start time given there. Removing the
        // variable keeps it from being inherited by processes started later.
        scenario.put("start_time", std::atoll(clock));
        unsetenv(platform::CLOCK_AT_RESTART_VARIABLE);
    }
    sim::World world(std::move(scenario));
    if (cl.speed == "fast")
        world.clock.setSpeed(sim::Speed::Fast);
    else if (cl.speed == "realtime")
        world.clock.setSpeed(sim::Speed::Realtime);
    else
        world.clock.setSpeed(sim::Speed::Multiple, cl.speedFactor);
    platform::AttachWorld(&world);
    world.setConsole(platform::ConsoleForWorld());
    world.clock.addServiceHook([] { platform::RenderConsole(false); });

    // Endpoints open before the console starts, so their lines are printed ahead of any screen
    // drawing. The flush matters when output goes to a pipe, where a waiting reader would
    // otherwise not see them yet.
    if (std::string error = OpenEndpoints(world, cl); !error.empty()) return UsageError(error);
    std::fflush(stdout);

    platform::StartConsole();
    world.clock.resyncWall();
    const int status = RunProgram();
    platform::StopConsole();
    WriteScreenFile(cl.screenFile);
    return status;
}
