// The chipset watchdog and the reset of the computer.
#pragma once

// Restarts the watchdog's count; called from the host poll while recovery is active.
void WatchdogService();
