// Start-up, the main loop and the one-second housekeeping tick.
#pragma once

#include <cstdint>

int Main();
void Tick();
// Every ten seconds of the tick: the blower heater on or off.
void DecideBlowerHeater();
// Counts the resumed-run bit's seconds down to `now` and clears the bit when they are over.
void CountDownResumeFlag(int32_t now);
void IdleDetectorCycle();
void SortChannels();
void RunMainLoop();

// Exit codes of Main.
constexpr int EXIT_BY_KEY = 0;
constexpr int EXIT_MISSING_FILE = 3;
