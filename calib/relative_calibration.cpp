// The relative calibration: on the ambient target alone, Gain from the known Tsys (receivers
// without noise switching), Tsys from Tn (with noise switching), both from the noise diode and
// the internal-target offset (type 12), or the Dicke reference offsets on Dicke instruments.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "calib/calibration_procedures.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

constexpr int32_t INTERNAL_TARGET_TYPE = 12;
constexpr int DICKE_DEFAULT_INTEGRATIONS = 5;

bool Switching(int rx) {
    return (rx == 0 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2) != 0;
}

int32_t CountOf(int rx) {
    const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

// U and Un are counted separately per receiver, because on type 12 receiver 1 collects them in
// different integrations while receiver 2 collects both at once.
struct RelativeSums {
    float HotLoadTemp = 0.0f;
    int32_t Integrations = 0;
    float U[2][CHANNELS_PER_RECEIVER] = {};
    float Un[2][CHANNELS_PER_RECEIVER] = {};
    int32_t UCount[2] = {};
    int32_t UnCount[2] = {};
};

// One calibration integration on the ambient target into the sums. Receiver 1's noise-off
// output goes to U or, while its diode is switched on outside the integration, to UN.
bool Integrate(RelativeSums* sums, int noise, bool rx1DiodeOn) {
    // Tested before anything is added, so sums and counts still agree when a stop is found.
    if (MeasurementStopped()) return false;
    float off[2][CHANNELS_PER_RECEIVER] = {}, on[2][CHANNELS_PER_RECEIVER] = {};
    sums->HotLoadTemp += ReadAmbientTarget();
    sums->Integrations += 1;
    IntegrateCalibration(off[0], on[0], off[1], on[1], noise);
    AfterCalibrationIntegration();
    for (int rx = 0; rx < 2; ++rx) {
        const bool offIsNoise = rx == 0 && rx1DiodeOn;
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            if (offIsNoise) {
                sums->Un[rx][c] += off[rx][c];
            } else {
                sums->U[rx][c] += off[rx][c];
                // On type 12, receiver 1's Un comes only from the integrations with its diode held
                // on, so its noise-on output is left out here. The count below follows the same
                // condition; the two must stay in step or the mean is wrong.
                if (!(rx == 0 && State.RadiometerType == INTERNAL_TARGET_TYPE))
                    sums->Un[rx][c] += on[rx][c];
            }
        }
        if (offIsNoise) {
            sums->UnCount[rx] += 1;
        } else {
            sums->UCount[rx] += 1;
            if (!(rx == 0 && State.RadiometerType == INTERNAL_TARGET_TYPE)) sums->UnCount[rx] += 1;
        }
    }
    return true;
}

// Returns false as soon as an integration finds a stop request. The diodes are then still as the
// phase left them, and the caller parks them.
bool MeasureTotalPower(RelativeSums* sums, int32_t k) {
    SetSwitches(0, 0);
    if (State.RadiometerType == INTERNAL_TARGET_TYPE) {
        // The integrations are split into equal halves with the diode on and off, so an odd count
        // is rounded up: 5 becomes 6, three of each.
        if (k % 2) ++k;
        SetSwitches(1, -1);
        // Waits at least 3 seconds (60 times 50 ms) after switching receiver 1's diode on. The
        // wait is cut into short steps so that the host is still polled.
        for (int i = 0; i < 60; ++i) {
            HostPoll();
            DelayMs(50);
        }
        for (int i = 0; i < k / 2; ++i)
            if (!Integrate(sums, 1, true)) return false;
        SetSwitches(0, -1);
        DelayMs(40);
        for (int i = 0; i < k / 2; ++i)
            if (!Integrate(sums, 0, false)) return false;
        ParkNoiseDiodes();
        return true;
    }
    for (int i = 0; i < k; ++i)
        if (!Integrate(sums, 0, false)) return false;
    return true;
}

void Divide(float* values, int32_t n) {
    // With no integrations the sums stay 0 instead of becoming NaN, and the tests on the voltages
    // in ComputeTotalPower then keep the old Gain and Tsys.
    if (n <= 0) return;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        values[c] /= float(n);
}

// Turns the sums into means, then updates each calibrated receiver by one of three methods, chosen
// per channel. All three start from the target's Rayleigh-Jeans temperature th, and a result that
// fails its checks leaves the stored value alone.
void ComputeTotalPower(RelativeSums* sums) {
    if (sums->Integrations > 0) sums->HotLoadTemp /= float(sums->Integrations);
    for (int rx = 0; rx < 2; ++rx) {
        Divide(sums->U[rx], sums->UCount[rx]);
        Divide(sums->Un[rx], sums->UnCount[rx]);
    }
    for (int rx = 0; rx < 2; ++rx) {
        // The flag of the receiver's first channel decides for the whole receiver.
        if (!Calibration.ChannelCalibrated[rx * CHANNELS_PER_RECEIVER]) continue;
        bool gainChanged = false;
        for (int c = 0; c < CountOf(rx); ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            const double u = sums->U[rx][c], un = sums->Un[rx][c];
            const double alpha = Calibration.Alpha[s];
            const double th = ToRayleighJeansTemp(rx + 1, c, sums->HotLoadTemp);
            if (Switching(rx) && u > 0.0) {
                // Without a positive Alpha there is no Q for this channel: Tsys stays.
                if (!(alpha > 0.0)) continue;
                // With noise switching, q is Tn / (Tsys + th), which gives Tsys without needing
                // Gain. For Alpha 1, un 1.25, u 1.0, Tn 250 and th 290, q is 0.25 and Tsys is (250
                // - 72.5) / 0.25 = 710. Equal voltages give q = 0 and change nothing.
                const double q = std::pow(un / u, 1.0 / alpha) - 1.0;
                if (q > 0.0) {
                    const double t = (Calibration.Tn[s] - th * q) / q;
                    if (std::isfinite(t)) Calibration.Tsys[s] = float(t);
                }
            } else if (rx == 0 && State.RadiometerType == INTERNAL_TARGET_TYPE) {
                if (alpha > 0.0) {
                    // Treats the voltage as linear in temperature: Alpha has to be positive but
                    // does not enter the result. With un 1.2, u 1.0, Tn 200, th 290 and DelT 5,
                    // Gain is 0.001 and Tsys is 1000 - 290 - 5 = 705. DelT can be indexed by c
                    // because this branch handles receiver 1 only.
                    const double g = (un - u) / Calibration.Tn[s];
                    if (g > 0.0 && std::isfinite(g)) {
                        Calibration.Gain[s] = float(g);
                        Calibration.Tsys[s] = float(u / g - th - Calibration.DelT[c]);
                    }
                }
                gainChanged = true;
            } else if (alpha > 0.0) {
                // Takes Tsys as known and solves for Gain: u 1.0, th 290, Tsys 710 and Alpha 1
                // give 0.001. A negative sum under a fractional Alpha yields NaN, which the a > 0
                // test rejects.
                const double a = std::pow(th + Calibration.Tsys[s], alpha);
                if (a > 0.0 && u > 0.0 && std::isfinite(u / a)) Calibration.Gain[s] = float(u / a);
                gainChanged = true;
            }
        }
        // Follows the branch taken, not the outcome, so the averages are reset even if every new
        // Gain of the receiver was rejected. The noise-switching branch changes only Tsys and
        // leaves them alone.
        if (gainChanged) ResetGainAverages(rx == 0, rx == 1);
    }
    WriteGainFile();
    WriteTsysFile();
}

// Adds k integrations to u without dividing; the caller forms the means, and only if this returns
// true.
bool DickeIntegrations(float (*u)[CHANNELS_PER_RECEIVER], int32_t k) {
    float v[2][CHANNELS_PER_RECEIVER] = {};
    for (int i = 0; i < k; ++i) {
        if (MeasurementStopped()) return false;
        IntegrateVoltages(v[0], v[1]);
        AfterCalibrationIntegration();
        for (int rx = 0; rx < 2; ++rx)
            for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
                u[rx][c] += v[rx][c];
    }
    return true;
}

// The Dicke reference offset of a channel from the plain and the switched voltage.
void SetDelT(int rx, int c, int index, float u, float uds, float hot, float receiverTemp) {
    // Gain is read by slot, but the offset is stored under index, which the caller packs
    // differently.
    const int s = rx * CHANNELS_PER_RECEIVER + c;
    const float g = Calibration.Gain[s];
    if (!(g > 0.0f)) return;
    // x is what the receiver itself adds, found from the plain voltage on the target. The switched
    // voltage less x is the reference's temperature, and DelT is its excess over the receiver
    // temperature. Leaving the Rayleigh-Jeans conversions aside, g 0.001, u 1.0 and hot 290 give x
    // = 710; uds 1.02 and a receiver at 305 then give 1020 - 710 - 305 = 5.
    const float x = u / g - ToRayleighJeansTemp(rx + 1, c, hot);
    const float d =
        ToPhysicalTemp(rx + 1, c, uds / g - x - ToRayleighJeansTemp(rx + 1, c, receiverTemp));
    if (std::isfinite(d) && index >= 0 && index < MAX_CHANNELS) Calibration.DelT[index] = d;
}

void MeasureAndComputeDicke() {
    // The default is written back to the measurement definition, so it stays in force after this
    // run.
    if (Mdf.RelCalIntTime < 1) Mdf.RelCalIntTime = DICKE_DEFAULT_INTEGRATIONS;
    const int32_t k = Mdf.RelCalIntTime;
    float tb1[CHANNELS_PER_RECEIVER] = {}, tb2[CHANNELS_PER_RECEIVER] = {};
    // The results of these two integrations are not used: tb1 and tb2 are not read afterwards.
    IntegrateMeasurementDicke(tb1, tb2, 0);
    IntegrateMeasurementDicke(tb1, tb2, 0);
    float t1 = 0.0f, t2 = 0.0f;
    float u[2][CHANNELS_PER_RECEIVER] = {}, uds[2][CHANNELS_PER_RECEIVER] = {};
    SetSwitches(0, 0);
    DelayMs(40);
    float v[2][CHANNELS_PER_RECEIVER] = {};
    for (int i = 0; i < k; ++i) {
        // Returning here needs no switch reset, since this phase runs with both switches at 0.
        if (MeasurementStopped()) return;
        t1 += ReadAmbientTarget();
        t2 += Sensors.TargetSensorTemp2;
        IntegrateVoltages(v[0], v[1]);
        AfterCalibrationIntegration();
        for (int rx = 0; rx < 2; ++rx)
            for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
                u[rx][c] += v[rx][c];
    }
    SetSwitches(-1, 1);
    DelayMs(100);
    const bool complete = DickeIntegrations(uds, k);
    // Done before the completeness test, so a stopped run also leaves the switches at 0.
    SetSwitches(0, 0);
    DelayMs(100);
    if (!complete) return;
    t1 /= float(k);
    t2 /= float(k);
    ReadReceiverAndTargetTemps();
    const float rec1 = Sensors.ReceiverTemp1, rec2 = Sensors.ReceiverTemp2;
    for (int rx = 0; rx < 2; ++rx) {
        Divide(u[rx], k);
        Divide(uds[rx], k);
    }
    // DelT is packed: receiver 2 follows directly after receiver 1's channels. With four channels
    // on receiver 1, receiver 2's first offset goes to index 4, although its Gain sits at slot
    // CHANNELS_PER_RECEIVER.
    const int32_t n1 = CountOf(0);
    if (!Radiometer.DualHousingReceiver1) {
        for (int c = 0; c < n1; ++c)
            SetDelT(0, c, c, u[0][c], uds[0][c], t1, rec1);
        for (int c = 0; c < CountOf(1); ++c)
            SetDelT(1, c, n1 + c, u[1][c], uds[1][c], t1, rec2);
    } else {
        // With two housings, receiver 1's first two channels are paired with different receiver
        // temperatures. The second channel uses the second target sensor only if the hot load has
        // split sensors; otherwise both share t1.
        SetDelT(0, 0, 0, u[0][0], uds[0][0], t1, rec1);
        if (!Radiometer.SplitHotLoadSensors) t2 = t1;
        if (n1 > 1) SetDelT(0, 1, 1, u[0][1], uds[0][1], t2, rec2);
    }
    WriteDelTFile();
}

void MeasureAndComputeTotalPower() {
    RelativeSums sums;
    if (MeasureTotalPower(&sums, Mdf.RelCalIntTime))
        ComputeTotalPower(&sums);
    else
        ParkNoiseDiodes();
}

// Runs one ordinary measurement and drops its result. It is skipped after a stop request.
void DiscardedMeasurement() {
    float tb1[CHANNELS_PER_RECEIVER] = {}, tb2[CHANNELS_PER_RECEIVER] = {};
    if (!MeasurementStopped()) IntegrateMeasurement(tb1, tb2, 0);
}

} // namespace

void RunRelativeCalibration() {
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    SetStatusBits(STATUS_RELATIVE_CAL, 1);
    CalActivity.CalibrationInProgress = CAL_RELATIVE;
    const float elevation = Positioner.CurrentElevation;
    CalActivity.RelativeCalibrationActive = 1;
    ShowText(40, 13, 9, "Relative Calibration active...    ");
    MoveToAmbientTarget();
    if (HwConfig.DickeSwitching)
        MeasureAndComputeDicke();
    else
        MeasureAndComputeTotalPower();
    // The first matching case decides. An instrument with an internal target that matches neither
    // of the first two cases is not moved back.
    if (Radiometer.SecondMirrorAxis)
        MoveElevationAndIrr(90.0f, 0);
    else if (State.RadiometerType == INTERNAL_TARGET_TYPE)
        MoveElevationAndIrr(0.0f, 0);
    else if (!Radiometer.HasInternalTarget)
        MoveElevationAndIrr(elevation, 0);
    DiscardedMeasurement();
    ShowText(40, 13, 9, "Relative Calibration finished.      ");
    SetStatusBits(STATUS_RELATIVE_CAL, 0);
    RestoreOperatingMode(mode);
    ShowOperatingMode();
    CalActivity.CalibrationInProgress = CAL_NONE;
    CalActivity.RelativeCalibrationActive = 0;
}

// The short form: it leaves the mirror on the target and shows no progress text. Dicke instruments
// return before any state changes.
void RunQuickRelativeCalibration() {
    if (HwConfig.DickeSwitching) return;
    CalActivity.RelativeCalibrationActive = 1;
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    SetStatusBits(STATUS_RELATIVE_CAL, 1);
    CalActivity.CalibrationInProgress = CAL_RELATIVE;
    MoveToAmbientTarget();
    MeasureAndComputeTotalPower();
    DiscardedMeasurement();
    SetStatusBits(STATUS_RELATIVE_CAL, 0);
    CalActivity.CalibrationInProgress = CAL_NONE;
    RestoreOperatingMode(mode);
    ShowOperatingMode();
    CalActivity.RelativeCalibrationActive = 0;
}
