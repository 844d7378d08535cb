// MeasureChannelRate: which receivers answer, and how many sweeps over all channels fit into
// one period of the board's cycle signal after the overhead share is reserved.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"

namespace {

// Conversions per half period after which the cycle signal counts as stuck (a half period of
// 50 ms holds about 500).
constexpr int32_t MAX_CONVERSIONS_PER_HALF_PERIOD = 50000;

bool CycleHigh() {
    return (PortIn(Board.BoardPort) & BOARD_CYCLE) != 0;
}

bool WaitWhileCycle(bool high) {
    for (int32_t poll = 0; poll < BOARD_CYCLE_POLLS; ++poll)
        if (CycleHigh() != high) return true;
    return false;
}

// Converts channel 0 of the answering receivers while the cycle signal stays at `high`; false
// when it never changed.
bool CountWhileCycle(bool high, int32_t* count) {
    for (int32_t i = 0; i < MAX_CONVERSIONS_PER_HALF_PERIOD; ++i) {
        if (CycleHigh() != high) return true;
        int32_t ok = 0;
        if (State.ChannelCountRx1 > 0) {
            ReadDetector(1, 0, &ok);
            ++*count;
        }
        if (State.ChannelCountRx2 > 0) {
            ReadDetector(2, 0, &ok);
            ++*count;
        }
    }
    return false;
}

// The first conversion of a receiver decides whether it is used at all.
void ProbeReceiver(int receiver) {
    int32_t ok = 0;
    ReadDetector(receiver, 0, &ok);
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        int32_t& flag = Calibration.ChannelCalibrated[SlotOf(receiver, c)];
        if (flag) flag = ok;
    }
    if (ok) return;
    if (receiver == 1)
        State.ChannelCountRx1 = 0;
    else
        State.ChannelCountRx2 = 0;
}

} // namespace

void MeasureChannelRate() {
    if (Radiometer.Receiver1Present) ProbeReceiver(1);
    if (Radiometer.Receiver2Present) ProbeReceiver(2);
    ShowText(40, 6, COLOR_WHITE, "Rec1:    Rec2:  ,");
    ShowText(46, 6, COLOR_LIGHT_GREEN, "%d", State.ChannelCountRx1);
    ShowText(55, 6, COLOR_LIGHT_GREEN, "%d", State.ChannelCountRx2);
    const int32_t channels = State.ChannelCountRx1 + State.ChannelCountRx2;
    if (channels == 0) {
        Integration.ChannelRate = 1;
        return;
    }
    int32_t count = 0;
    const bool period = WaitWhileCycle(true) && WaitWhileCycle(false) &&
                        CountWhileCycle(true, &count) && CountWhileCycle(false, &count);
    const double conversionsPerSweep = channels * 100.0 / (100.0 - HwConfig.OverheadPercent);
    int32_t rate = period ? static_cast<int32_t>(count / conversionsPerSweep) : 0;
    // Every integration needs at least one sweep per phase: its sweeps serve the host.
    if (rate < 1) rate = 1;
    Integration.ChannelRate = rate;
    ShowText(58, 6, COLOR_WHITE, "Chan. Int./Sec: ");
    ShowText(74, 6, COLOR_LIGHT_GREEN, "%d", rate * 10);
}
