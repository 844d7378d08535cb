// Recovery and logging flag files: RECOVERY.DAT (resume an interrupted batch after a restart,
// watchdog armed) and FD.DAT (diagnostic logs). Only their presence matters.
#pragma once

#include <cstdint>

// Start-up: arms the watchdog and returns 1 when RECOVERY.DAT is there, else disarms it, 0.
int32_t CheckRecovery();
void EnableRecovery();
// Nothing changes when RECOVERY.DAT is already missing.
void DisableRecovery();

int32_t LoggingFlagPresent();
void EnableLogging();
void DisableLogging();
