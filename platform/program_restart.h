// Starting the program afresh from the installation's program file. A reset of the computer
// (the host's J4, the watchdog) ends this process image and execs the program the instrument
// runs, with the same command line, handing on the listening sockets of the host link and the
// control channel so that they stay on their ports.
#pragma once

namespace platform {

// Set for the program a restart starts: the simulated clock's time (InstrumentTime) at the
// reset, so that the simulated instrument's clock goes on from there instead of starting again.
constexpr const char* CLOCK_AT_RESTART_VARIABLE = "QRV_CLOCK_AT_RESTART";

// Remembers the command line for restarts. At a fresh start (not one of this program's own
// restarts) it also chooses the program: when C:\QRV\QRV.EXE is a verified program, that program
// replaces this process at once; otherwise this (built-in) program goes on and the reason is
// kept for ProgramStartNote.
void StartChosenProgram(int argc, char** argv);
// After a reset: execs the chosen program. Returns only when no exec was possible (the caller
// then restarts the built-in program in this process).
void RestartChosenProgram();

} // namespace platform
