// Steps the absolute calibration's phases share: repetitions, active slots, the operator wait
// and the bookkeeping after each integration.
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/radiometer_type.h"
#include "hostlink/host_poll.h"

AbsoluteCalibrationState AbsCal;

// Internal and hand-changed targets get a single pass. Otherwise the whole-number quotient is held
// between 1 and MAX_REPETITIONS, so a large n still gives one repetition; an n below the minimum
// skips the division.
int32_t RepetitionCount(int32_t n) {
    if (Radiometer.HasInternalTarget || Radiometer.ManualTargetChange) return 1;
    if (n < MIN_INTEGRATIONS_PER_PHASE) return MAX_REPETITIONS;
    const int32_t r = INTEGRATIONS_PER_CALIBRATION / (4 * n);
    return r < 1 ? 1 : r > MAX_REPETITIONS ? MAX_REPETITIONS : r;
}

void RebuildSlotActive() {
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        // Slots run receiver by receiver: with seven channels each, slot 9 is receiver 2, channel
        // 2.
        const int r = s / CHANNELS_PER_RECEIVER + 1;
        const int c = s % CHANNELS_PER_RECEIVER;
        const int32_t n = r == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
        AbsCal.SlotActive[s] = AbsCalParams.CalibrateReceiver[r - 1] && c < n ? 1 : 0;
    }
}

float ColdLoadTemp() {
    return AbsCalParams.LN2BoilingTemp + COLD_LOAD_EXCESS_K;
}

void WaitForOperator() {
    // Cleared before the prompt goes out, so that an earlier press cannot end this wait. A pending
    // cancel is left standing and ends the wait at once; callers notice it at their next
    // AfterIntegration.
    Dialogue.ContinueRequest = 0;
    PostHostMessage(MSG_WAIT_FOR_OPERATOR, 1, 0.0f, nullptr);
    while (Dialogue.ContinueRequest == 0 && Dialogue.CancelRequest == 0)
        HostPoll();
    Dialogue.ContinueRequest = 0;
}

int32_t AfterIntegration() {
    AbsCal.IntegrationCount += 1.0f;
    PostHostMessage(MSG_INTEGRATIONS, 0, AbsCal.IntegrationCount, nullptr);
    // The cancelled integration is already counted and posted; only its voltages are withheld.
    if (Dialogue.CancelRequest == 1) return 0;
    PostHostMessage(MSG_VOLTAGE_1, 0, AbsCal.LatestVolts[0], nullptr);
    PostHostMessage(MSG_VOLTAGE_2, 0, AbsCal.LatestVolts[1], nullptr);
    return 1;
}

void PostChannelHeadings() {
    const bool rx1 = AbsCalParams.CalibrateReceiver[0] != 0;
    const bool rx2 = AbsCalParams.CalibrateReceiver[1] != 0;
    const bool dual = Radiometer.DualHousingReceiver1 && rx1;
    PostHostMessage(MSG_FREQUENCY_1, 0, rx1 ? State.Receiver1Frequencies[0] : 0.0f, nullptr);
    // A dual housing's second channel takes the second display ahead of receiver 2, the same
    // choice NoteLatest makes for the voltages.
    PostHostMessage(MSG_FREQUENCY_2, 0,
                    dual  ? State.Receiver1Frequencies[1]
                    : rx2 ? State.Receiver2Frequencies[0]
                          : 0.0f,
                    nullptr);
    if (!rx1) AbsCal.LatestVolts[0] = 0.0f;
    if (!rx2 && !dual) AbsCal.LatestVolts[1] = 0.0f;
    PostHostMessage(MSG_VOLTAGE_1, 0, AbsCal.LatestVolts[0], nullptr);
    PostHostMessage(MSG_VOLTAGE_2, 0, AbsCal.LatestVolts[1], nullptr);
}
