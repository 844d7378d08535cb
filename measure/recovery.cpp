/*
 * Ties the recovery flag file to the watchdog. CheckRecovery sets the watchdog from the file
 * alone, while the enable and disable calls also use and update State.RecoveryActive.
 */
#include "measure/recovery.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/watchdog.h"
#include "measure/flag_files.h"

namespace {
constexpr const char* RECOVERY_PATH = "C:\\QRV\\RECOVERY.DAT";
}

int32_t CheckRecovery() {
    if (FlagFilePresent(RECOVERY_PATH)) {
        WatchdogOn();
        return 1;
    }
    WatchdogOff();
    return 0;
}

void EnableRecovery() {
    CreateFlagFile(RECOVERY_PATH);
    // A repeated call creates the file again but does not switch the watchdog on a second time.
    if (State.RecoveryActive == 0) WatchdogOn();
    State.RecoveryActive = 1;
}

void DisableRecovery() {
    if (!FlagFilePresent(RECOVERY_PATH)) return;
    FileRemove(RECOVERY_PATH);
    if (State.RecoveryActive == 1) WatchdogOff();
    State.RecoveryActive = 0;
}
