/*
 * Arms, disarms and restarts the watchdog through configuration registers and shows its state on
 * one screen row. After WatchdogOn, WatchdogService has to be called repeatedly, since only part
 * of its calls reach the hardware.
 */
#include "devices/watchdog.h"
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"

WatchdogState Watchdog;

namespace {

constexpr int WATCHDOG_ROW = 15;
constexpr int32_t WATCHDOG_COUNT_LIMIT = 1000000;
constexpr int32_t SERVICE_INTERVAL = 100;

bool HasWatchdog() {
    return HwConfig.PcVersion == 1;
}

} // namespace

void WriteConfigRegister(uint8_t reg, uint8_t value) {
    const bool chipset = HwConfig.PcVersion == 1;
    // Any PcVersion other than 1 uses the PC0 ports.
    PortOut(chipset ? PC1_CONFIG_INDEX_PORT : PC0_CONFIG_INDEX_PORT, reg);
    PortOut(chipset ? PC1_CONFIG_DATA_PORT : PC0_CONFIG_DATA_PORT, value);
}

void WatchdogOn() {
    if (!HasWatchdog()) return;
    WriteConfigRegister(WATCHDOG_REG_MODE, 0xD0);
    WriteConfigRegister(WATCHDOG_REG_COUNT_LOW, 0x00);
    WriteConfigRegister(WATCHDOG_REG_COUNT_MID, 0x00);
    WriteConfigRegister(WATCHDOG_REG_COUNT_HIGH, 0x40);
    // Enabling comes last, so the mode and count are in place first.
    WriteConfigRegister(WATCHDOG_REG_ENABLE, 0x40);
    ShowText(1, WATCHDOG_ROW, COLOR_WHITE, "Watchdog: ");
    ShowText(11, WATCHDOG_ROW, COLOR_LIGHT_BLUE, "ON  ");
}

void WatchdogOff() {
    if (!HasWatchdog()) return;
    WriteConfigRegister(WATCHDOG_REG_ENABLE, 0x00);
    ShowText(1, WATCHDOG_ROW, COLOR_WHITE, "Watchdog: ");
    ShowText(11, WATCHDOG_ROW, COLOR_LIGHT_BLUE, "OFF");
    // Blanks the restart message that WatchdogService writes from column 16.
    ShowText(16, WATCHDOG_ROW, COLOR_WHITE, "%25s", "");
}

void WatchdogService() {
    if (Watchdog.WatchdogCount > WATCHDOG_COUNT_LIMIT) Watchdog.WatchdogCount = 0;
    ++Watchdog.WatchdogCount;
    // Calls are counted even without a watchdog; with one, each hundredth count restarts it, and
    // count 300 is shown as 3.
    if (!HasWatchdog() || Watchdog.WatchdogCount % SERVICE_INTERVAL != 0) return;
    WriteConfigRegister(WATCHDOG_REG_RESTART, 0x40);
    ShowText(16, WATCHDOG_ROW, COLOR_WHITE, "WD Cleared: ");
    ShowText(28, WATCHDOG_ROW, COLOR_LIGHT_BLUE, "%d     ", Watchdog.WatchdogCount / 100);
}
