// RunAbsoluteCalibration: the repetitions on the ambient and cold targets, the choice of the
// parameters, and the operator's decision whether to save them.
#include "calib/absolute_calibration.h"
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"

namespace {

// Averages each active slot's exponent over the rows that fitted one. A slot without any fit gets
// 0, which goes no further: PowerLawParameters refuses an exponent of 0, and SelectRows skips the
// slot because none of its rows has ParamsSet.
void MeanAlpha(float* mean) {
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        mean[s] = 0.0f;
        if (!AbsCal.SlotActive[s]) continue;
        // Rows whose fit never ran for the slot do not pull its mean towards 0.
        float sum = 0.0f;
        int n = 0;
        for (int k = 0; k < AbsCal.Repetitions; ++k) {
            if (!AbsCal.Rows[k].AlphaSet[s]) continue;
            sum += AbsCal.Rows[k].Alpha[s];
            ++n;
        }
        if (n > 0) mean[s] = sum / float(n);
    }
}

// Works in two passes, because the mean exponent is known only after the last repetition: each row
// is first measured and fitted on its own, then all rows are brought to the mean and one is chosen
// per slot. A cancelled or failed repetition returns before SelectRows.
int32_t RunTotalPowerRepetitions() {
    for (int k = 0; k < AbsCal.Repetitions; ++k) {
        PostHostMessage(MSG_REPETITION, 0, float(k + 1), nullptr);
        HostPoll();
        if (!MeasureTargets(k)) return ABSCAL_CANCELLED;
        PostHostText("");
        PostHostText("Now calculating calibration parameters...");
        HostPoll();
        const int32_t result = ComputeRow(k);
        if (result != ABSCAL_OK) return result;
    }
    float mean[MAX_CHANNELS];
    MeanAlpha(mean);
    // SelectRows stores the mean exponent, so Gain, Tsys and Tn have to be recomputed to match it.
    // The linear detector needs no second pass, as its exponent is 1 in every row.
    if (Radiometer.FitNonLinearity)
        for (int k = 0; k < AbsCal.Repetitions; ++k)
            RecomputeRowWithAlpha(k, mean);
    SelectRows(mean, false);
    return ABSCAL_OK;
}

int32_t RunDickeRepetitions() {
    for (int k = 0; k < AbsCal.Repetitions; ++k) {
        PostHostMessage(MSG_REPETITION, 0, float(k + 1), nullptr);
        HostPoll();
        const int32_t result = RunDickeRepetition(k);
        if (result != ABSCAL_OK) return result;
        // The repetition leaves its result in Calibration, where the next one writes too;
        // SelectRows can only choose among the copies kept here.
        CalibrationRow& row = AbsCal.Rows[k];
        for (int s = 0; s < MAX_CHANNELS; ++s) {
            row.Gain[s] = Calibration.Gain[s];
            row.Tsys[s] = Calibration.Tsys[s];
            row.Tn[s] = Calibration.Tn[s];
            row.Alpha[s] = Calibration.Alpha[s];
            row.ParamsSet[s] = 1;
        }
    }
    // Each row keeps the Dicke coupling it measured: the one chosen goes with its row.
    const float none[MAX_CHANNELS] = {};
    RebuildSlotActive();
    // With alphaOfRow true the zeros in the first argument are never read.
    SelectRows(none, true);
    return ABSCAL_OK;
}

int32_t RunRepetitions() {
    // Set before either procedure starts: it bounds their loops and those of MeanAlpha and
    // SelectRows, and must not exceed MAX_REPETITIONS, the size of Rows.
    AbsCal.Repetitions = RepetitionCount(AbsCalParams.IntegrationsPerPhase);
    PostHostMessage(MSG_REPETITIONS, 0, float(AbsCal.Repetitions), nullptr);
    RebuildSlotActive();
    return HwConfig.DickeSwitching ? RunDickeRepetitions() : RunTotalPowerRepetitions();
}

// Relies on the angles stored by RunAbsoluteCalibration before the first move. Types with an
// internal target, other than type 12 and those with a second mirror axis, get no move here.
void ReturnMirror() {
    if (Radiometer.SecondMirrorAxis) {
        MoveElevationAndIrr(90.0f, 0);
        MoveExtAxis(AbsCal.RememberedExtAngle);
    } else if (State.RadiometerType == 12) {
        MoveElevationAndIrr(0.0f, 0);
    } else if (!Radiometer.HasInternalTarget) {
        MoveElevationAndIrr(AbsCal.RememberedElevation, 0);
    }
}

void EndInStandby() {
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}

void OfferSave() {
    // Serves the host for about 200 ms, 100 rounds of 2 ms.
    for (int i = 0; i < 100; ++i) {
        DelayMs(2);
        HostPoll();
    }
    PostHostText("Moving elevation mirror back to scene...");
    ReturnMirror();
    PostHostText("Calibration successfull! Save? (Continue / Cancel)");
    WaitForOperator();
    if (Dialogue.CancelRequest == 1) {
        Dialogue.CancelRequest = 0;
        EndInStandby();
        // SelectRows has already put the new parameters into Calibration, so declining them means
        // loading the stored set again.
        LoadCalibration();
        HostPoll();
        PostHostText("Calibration aborted!");
        ParkNoiseDiodes();
        return;
    }
    // A pressure of 0 is passed when the host gave none.
    const float pressure = AbsCalParams.HostPressureGiven ? AbsCalParams.HostPressure : 0.0f;
    if (SaveCalibration(AbsCalParams.CalibrateReceiver[0], AbsCalParams.CalibrateReceiver[1],
                        pressure, AbsCalParams.LN2BoilingTemp))
        PostHostText("Calibration saved!");
    else
        PostHostText("Calibration could not be saved!");
    EndInStandby();
    ParkNoiseDiodes();
}

} // namespace

void RunAbsoluteCalibration() {
    SetBlowerHeater(1);
    SetStatusBits(STATUS_HEATER, 1);
    // Clears the flags and rows of an earlier run. The angles are remembered after this, since the
    // reset would wipe them, and before the mirror moves.
    AbsCal = AbsoluteCalibrationState{};
    AbsCal.RememberedElevation = Positioner.CurrentElevation;
    if (Radiometer.SecondMirrorAxis) AbsCal.RememberedExtAngle = Positioner.CurrentExtAngle;
    // A request left over from before must not end or continue this run.
    Dialogue.ContinueRequest = 0;
    Dialogue.CancelRequest = 0;
    HostPoll();
    ReadReceiverAndTargetTemps();
    HostPoll();

    const int32_t result = RunRepetitions();
    if (result == ABSCAL_CANCELLED) {
        EndInStandby();
        PostHostText("Moving elevation mirror back to scene...");
        ReturnMirror();
        WaitBoardCycles(3);
        // Cleared only after the run has unwound, since the steps below merely test it.
        Dialogue.CancelRequest = 0;
        ParkNoiseDiodes();
        PostHostText("Calibration cancelled!");
    } else if (result == ABSCAL_NO_COLD_RESPONSE || result == ABSCAL_NO_NOISE_RESPONSE) {
        PostHostText(result == ABSCAL_NO_COLD_RESPONSE
                         ? "No response to cold load. Calibr. terminated!"
                         : "No noise diode response. Calibr. terminated!");
        EndInStandby();
        ReturnMirror();
        WaitBoardCycles(3);
        Dialogue.CancelRequest = 0;
    } else {
        OfferSave();
    }
}
