// Start-up, the main loop and the one-second housekeeping tick.
#pragma once

int Main();
void Tick();
void IdleDetectorCycle();
void SortChannels();
void RunMainLoop();

// Exit codes of Main.
constexpr int EXIT_BY_KEY = 0;
constexpr int EXIT_MISSING_FILE = 3;
