// Setting up the platform layer, and what the program's composition root, the tests and the
// simulated world need of it beyond the operations of core/platform/platform.h.
#pragma once

#include <string>
#include <vector>

namespace sim {
class World;
class ConsoleAccess;
} // namespace sim

namespace platform {

enum class Backend { Sim, Direct };
enum class ConsoleMode { Ansi, None };

struct Options {
    Backend backend = Backend::Sim;
    std::string root = "."; // the directory that drive C: maps to
    ConsoleMode console = ConsoleMode::None;
    // A reset of the simulated computer execs the chosen program afresh (the qrv program);
    // otherwise the program restarts in this process (tests).
    bool restartByExec = false;
};

// Thrown out of a port access or delay when the simulated computer is reset (keyboard
// controller pulse, watchdog): the program restarts at Main with its files as they are.
struct SystemReset {};
// Thrown out of a port access or delay after SIGTERM or SIGINT.
struct TerminateRequest {};

void Configure(const Options& options);
const Options& CurrentOptions();
// The simulated world the sim backend talks to (not owned).
void AttachWorld(sim::World* world);
sim::World* AttachedWorld();

// Called from a signal handler: the next port access or delay throws TerminateRequest.
void RequestTerminate();

// Files.
// Maps a DOS path on drive C: to a host path under the root; false when it would leave the
// root or is malformed. forCreate allows the last component not to exist.
bool MapDosPath(const char* dosPath, bool forCreate, std::string* hostPath);
// Closes every file the program left open (before a restart).
void CloseOpenFiles();
int OpenFileCount();

// Console.
struct Cell {
    char ch = ' ';
    unsigned char colour = 7;
    unsigned char background = 0;
};
const Cell& ScreenCell(int column, int row); // 1-based
std::string ScreenRow(int row);              // 80 characters as stored (single bytes)
std::vector<std::string> ScreenRowsUtf8();
std::string ScreenText(); // 25 rows joined by '\n'
// Counts the texts written into each row (clearing the screen is not counted), so tests can
// tell that a row was never written.
unsigned RowWriteCount(int row);
void ResetConsole();
void RenderConsole(bool force); // draws changed cells when the ANSI console is on
// Raw, non-blocking terminal input while the ANSI console runs; restored by StopConsole.
void StartConsole();
void StopConsole();

// Keyboard.
sim::ConsoleAccess* ConsoleForWorld(); // the console as the control channel sees it
void PushKey(int key);
void ClearKeys();

} // namespace platform
