#include "platform/program_restart.h"
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include "platform/program_signature.h"
#include "sim/tcp_listener.h"
#include "sim/world.h"
#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Set by a restart for the program it starts: the start note, and the built-in program's path.
constexpr const char* NOTE_VARIABLE = "QRV_PROGRAM_NOTE";
constexpr const char* BUILTIN_VARIABLE = "QRV_BUILTIN_PROGRAM";

constexpr int RESTART_DRAIN_MS = 50;

std::vector<std::string> arguments;
std::string builtinProgram;
std::string startNote;

std::vector<char*> ArgumentVector() {
    std::vector<char*> v;
    for (std::string& a : arguments)
        v.push_back(a.data());
    v.push_back(nullptr);
    return v;
}

// Runs the verified bytes from an anonymous in-memory file, so that the program that starts is
// exactly the one that was verified even if the file on disk changes meanwhile.
void ExecVerified(const std::vector<uint8_t>& bytes) {
    const int fd = memfd_create("QRV.EXE", 0); // not close-on-exec: a script reads it by name
    if (fd < 0) return;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    if (written == bytes.size()) {
        setenv(NOTE_VARIABLE, "QRV.EXE (uploaded, signature verified)", 1);
        std::vector<char*> argv = ArgumentVector();
        fexecve(fd, argv.data(), environ);
    }
    close(fd);
}

// Execs the uploaded program when it verifies, else (when allowed) the built-in program.
// Returns the note for a built-in program that goes on in this process.
std::string ExecChosen(bool builtinAllowed) {
    setenv(BUILTIN_VARIABLE, builtinProgram.c_str(), 1);
    const ProgramCheck check = CheckProgramFile(PROGRAM_PATH);
    if (check.verified) ExecVerified(check.bytes);
    const std::string note = !FileExists(PROGRAM_PATH) ? std::string()
                             : check.verified          ? "built-in; QRV.EXE could not be started"
                                              : "built-in; QRV.EXE not run: " + check.reason;
    if (builtinAllowed && !builtinProgram.empty()) {
        setenv(NOTE_VARIABLE, note.c_str(), 1);
        std::vector<char*> argv = ArgumentVector();
        execv(builtinProgram.c_str(), argv.data());
        unsetenv(NOTE_VARIABLE);
    }
    return note;
}

} // namespace

void StartChosenProgram(int argc, char** argv) {
    arguments.assign(argv, argv + argc);
    if (const char* note = std::getenv(NOTE_VARIABLE)) {
        // Started by a restart: the choice is made.
        startNote = note;
        if (const char* builtin = std::getenv(BUILTIN_VARIABLE)) builtinProgram = builtin;
        unsetenv(NOTE_VARIABLE);
        return;
    }
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) builtinProgram.assign(self, size_t(n));
    startNote = ExecChosen(false);
}

void RestartChosenProgram() {
    if (arguments.empty()) return;
    // The bytes the program sent last (the acknowledgement of the command that reset it) leave
    // the simulated line and reach the host before the endpoints' connections close.
    if (sim::World* world = AttachedWorld()) {
        for (int ms = 0; ms < RESTART_DRAIN_MS; ++ms)
            world->clock.advance(sim::NS_PER_MS);
        setenv(CLOCK_AT_RESTART_VARIABLE, std::to_string(world->instrumentTime()).c_str(), 1);
    }
    std::fflush(stdout);
    const std::string sockets = sim::HandOnListeningSockets();
    setenv(sim::LISTEN_FDS_VARIABLE, sockets.c_str(), 1);
    startNote = ExecChosen(true);
    unsetenv(sim::LISTEN_FDS_VARIABLE);
    unsetenv(CLOCK_AT_RESTART_VARIABLE);
}

} // namespace platform

const char* ProgramStartNote() {
    return platform::startNote.c_str();
}
