// The total-power sky tipping: the mirror looks at the sky under the definition's elevations
// (zenith first), then at the ambient target; the zenith and the ambient target also with the
// noise diodes on. The fit and the save follow.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "astro/astronomy.h"
#include "calib/calibration_procedures.h"
#include "calib/sky_tip_run.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include <cmath>

// Runs a total-power sky tip and holds its state, which the measurement fills and the fit, the
// save and the log then use. RunSkyTipping chooses the receivers, resets the run with
// BeginSkyTipRun, lets MeasurePositions collect mean voltages from the zenith down to the ambient
// target, and starts the fit only if that completed. A stopped run or a too warm zenith skips the
// fit but still goes through the log, the return of the mirror and the mode restore. The reset
// must precede the measurement, because encoder readings replace the air masses it sets.
SkyTipState SkyTip;

namespace {

constexpr float AZIMUTH_ONLY_ELEVATION = -100.0f;

// Clamped to 0..CHANNELS_PER_RECEIVER because the result bounds indexes into the per-receiver
// arrays.
int32_t CountOf(int rx) {
    const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

float FrequencyOf(int s) {
    const int c = s % CHANNELS_PER_RECEIVER;
    return s < CHANNELS_PER_RECEIVER ? State.Receiver1Frequencies[c]
                                     : State.Receiver2Frequencies[c];
}

// The noise diodes of the taking-part receivers on or off; the other output stays.
void TakingPartNoise(int on) {
    SetSwitches(SkyTip.TakingPart[0] ? on : -1, SkyTip.TakingPart[1] ? on : -1);
}

// With a second mirror axis the elevation is held at 90 degrees and the external axis does the
// tipping.
void PointSky(float angle) {
    if (Radiometer.SecondMirrorAxis) {
        MoveElevationAndIrr(90.0f, 0);
        MoveExtAxis(angle);
    } else {
        MoveElevationAndIrr(angle, 0);
    }
}

// N tip integrations summed per taking-part slot; false when the host stopped the run.
bool IntegrateInto(float (*sums)[MAX_CHANNELS]) {
    float v[2][CHANNELS_PER_RECEIVER] = {};
    for (int i = 0; i < SKY_TIP_INTEGRATIONS; ++i) {
        if (MeasurementStopped()) return false;
        IntegrateTipVoltages(v[0], v[1]);
        AfterCalibrationIntegration();
        for (int rx = 0; rx < 2; ++rx) {
            if (!SkyTip.TakingPart[rx]) continue;
            for (int c = 0; c < CountOf(rx); ++c)
                (*sums)[rx * CHANNELS_PER_RECEIVER + c] += v[rx][c];
        }
    }
    return true;
}

// Brightness (RJ) of a slot's voltage with the present calibration.
float TipTemperature(int s, float volts) {
    // Inverse of V = Gain * (T + Tsys)^Alpha. Example: 0.53 V with Gain 0.001, Alpha 1 and Tsys
    // 500 gives 530 - 500 = 30 K.
    return float(std::pow(double(volts) / Calibration.Gain[s], 1.0 / Calibration.Alpha[s]) -
                 Calibration.Tsys[s]);
}

// The zenith check on each taking-part receiver's first channel; true when too warm.
bool ZenithTooWarm() {
    if (!Mdf.MASkyTipZenitThresh) return false;
    for (int rx = 0; rx < 2; ++rx) {
        const int s = rx * CHANNELS_PER_RECEIVER;
        // Without a positive Gain and Alpha the voltage cannot be converted, so such a receiver is
        // left out of the check instead of stopping the run.
        if (!SkyTip.TakingPart[rx] || !(Calibration.Gain[s] > 0.0f) ||
            !(Calibration.Alpha[s] > 0.0f))
            continue;
        const float tb = ToPhysicalTemp(rx + 1, 0, TipTemperature(s, SkyTip.SkyTipVoltages[s][0]));
        if (tb > Mdf.MAZenitThresh[rx]) return true;
    }
    return false;
}

enum class Measured { Complete, Stopped, ZenithTooWarm };

// Visits positions 0 to A, one more than there are sky angles, and stores the mean voltage of
// each. The results are complete only if Complete is returned; the noise diodes are switched on at
// the first and last position alone.
Measured MeasurePositions() {
    SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    float noiseSums[MAX_CHANNELS] = {};
    for (int p = 0; p <= A; ++p) {
        // The angle list is read backwards because its last entry is the zenith: with A = 3,
        // position 0 takes index 2 and position 2 takes index 0.
        const float angle = p < A ? Mdf.SkyTipAngles[A - 1 - p] : -90.0f;
        if (p == A)
            MoveToAmbientTarget();
        else
            PointSky(angle);
        // The angles really reached replace the nominal ones from BeginSkyTipRun. TanSquared of
        // the zenith keeps its fixed large value, since the tangent grows without bound towards 90
        // degrees.
        if (HwConfig.ElevationEncoder && !Radiometer.SecondMirrorAxis) {
            WaitBoardCycles(10);
            const float e = ElevationEncoderAngle(ReadElevationEncoder());
            if (p < A) {
                k.Airmass[p] = AirmassOf(e);
                if (p >= 1) k.TanSquared[p] = TanSquaredOf(e);
            }
        }
        TakingPartNoise(0);
        WaitBoardCycles(2);
        float sums[MAX_CHANNELS] = {}, side1[MAX_CHANNELS] = {}, side2[MAX_CHANNELS] = {};
        // Written anew at each position, so the fit works with the values from the last one, the
        // ambient target.
        for (int s = 0; s < MAX_CHANNELS; ++s)
            if (k.TakingPart[s / CHANNELS_PER_RECEIVER]) k.Tmr[s] = ComputeTmr(FrequencyOf(s));
        float hot1 = 0.0f;
        if (p == A) hot1 = ReadAmbientTarget();
        if (!IntegrateInto(&side1)) return Measured::Stopped;
        // Mean of the readings before and after the integrations, which evens out a steady drift:
        // 290.0 and 290.4 give 290.2.
        if (p == A) k.HotLoadTemp = 0.5f * (hot1 + ReadAmbientTarget());
        int32_t n = SKY_TIP_INTEGRATIONS;
        // The zenith and the ambient target have no mirrored side. For the other angles the mirror
        // goes to the supplement, for example from 30 to 150 degrees.
        if (Mdf.SkyTipBilateral && p > 0 && p < A) {
            PointSky(180.0f - angle);
            TakingPartNoise(0);
            WaitBoardCycles(2);
            if (!IntegrateInto(&side2)) return Measured::Stopped;
            n *= 2;
            for (int s = 0; s < MAX_CHANNELS; ++s) {
                if (!k.TakingPart[s / CHANNELS_PER_RECEIVER]) continue;
                // Each side is averaged over its own integrations, not over n, which already
                // counts both sides.
                const float t1 = TipTemperature(s, side1[s] / SKY_TIP_INTEGRATIONS);
                const float t2 = TipTemperature(s, side2[s] / SKY_TIP_INTEGRATIONS);
                // Only ever cleared here, so one disagreeing angle marks the slot for the whole
                // run.
                if (!BilateralSidesAgree(t1, t2)) k.BilateralConsistent[s] = 0;
            }
        }
        for (int s = 0; s < MAX_CHANNELS; ++s) {
            // side2 is still zero for a one-sided position, and n was not doubled there, so the
            // same formula serves both cases.
            sums[s] = side1[s] + side2[s];
            if (k.TakingPart[s / CHANNELS_PER_RECEIVER])
                k.SkyTipVoltages[s][p] = sums[s] / float(n);
        }
        // Comes after the voltages are stored, because the check reads position 0, and before the
        // time for the lower angles is spent.
        if (p == 0 && ZenithTooWarm()) return Measured::ZenithTooWarm;
        if (p == 0 || p == A) {
            TakingPartNoise(1);
            WaitBoardCycles(80);
            for (int s = 0; s < MAX_CHANNELS; ++s)
                noiseSums[s] = 0.0f;
            // The result is kept rather than returned at once, so that the diodes are switched off
            // even when the host stops the run here.
            const bool complete = IntegrateInto(&noiseSums);
            TakingPartNoise(0);
            WaitBoardCycles(1);
            if (!complete) return Measured::Stopped;
            for (int s = 0; s < MAX_CHANNELS; ++s) {
                if (!k.TakingPart[s / CHANNELS_PER_RECEIVER]) continue;
                const float mean = noiseSums[s] / SKY_TIP_INTEGRATIONS;
                if (p == 0)
                    k.ZenithNoiseVolts[s] = mean;
                else
                    k.AmbientNoiseVolts[s] = mean;
            }
        }
    }
    return Measured::Complete;
}

} // namespace

bool BilateralSidesAgree(float t1, float t2) {
    return std::fabs(t1 - t2) <= BILATERAL_LIMIT_K; // not a number: they disagree
}

// TakingPart is not touched here; the caller sets it.
void BeginSkyTipRun() {
    SkyTipState& k = SkyTip;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        k.TauSuccess[s] = 0;
        // -1 cannot come from a fit, since chi^2 is a mean of squares and the correlation an
        // absolute value, so it marks a slot without a result.
        k.ChiSquare[s] = -1.0f;
        k.LinearCorrelation[s] = -1.0f;
        k.AveragerUpdated[s] = 0;
        k.BilateralConsistent[s] = 1;
        k.FittedLast[s] = 0;
        k.ZenithTemp[s] = ZENITH_START_K;
        k.ZenithNoiseVolts[s] = k.AmbientNoiseVolts[s] = 0.0f;
        for (int it = 0; it < SKY_TIP_ITERATIONS; ++it)
            k.ZenithHistory[s][it] = 0.0f;
        for (int p = 0; p < SKY_TIP_POSITIONS; ++p) {
            k.SkyTipVoltages[s][p] = 0.0f;
            k.SlantOpacity[s][p] = 0.0f;
            k.BeamCorrection[s][p] = 0.0f;
        }
    }
    k.AveragerUsed = 0;
    // A run that stops before the ambient target logs no hot-load temperature of its own.
    k.HotLoadTemp = 0.0f;
    k.ReceiverResult[0] = k.ReceiverResult[1] = TIP_STOPPED;
    for (int rx = 0; rx < 2; ++rx) {
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            ReceiverParameters& b = k.OldParameters[rx];
            b.Alpha[c] = Calibration.Alpha[s];
            b.Tsys[c] = Calibration.Tsys[s];
            b.Gain[c] = Calibration.Gain[s];
            b.Tn[c] = Calibration.Tn[s];
        }
        // Starting from the old values means that a channel that is not updated is saved with the
        // parameters it already had.
        k.NewParameters[rx] = k.OldParameters[rx];
    }
    int32_t a = Mdf.SkyTipAngleCount;
    // At least the zenith is measured, and at most 20 sky angles, so index A for the ambient
    // target stays inside the 30 table positions.
    a = a < 1 ? 1 : (a > SKY_TIP_MAX_ANGLES ? SKY_TIP_MAX_ANGLES : a);
    k.AngleCount = a;
    for (int p = 0; p < a; ++p) {
        const float angle = Mdf.SkyTipAngles[a - 1 - p];
        k.Airmass[p] = AirmassOf(angle);
        k.TanSquared[p] = p == 0 ? TAN_SQUARED_ZENITH : TanSquaredOf(angle);
    }
}

void RunSkyTipping() {
    float sunElevation = 0.0f, sunAzimuth = 0.0f;
    SunPosition(&sunElevation, &sunAzimuth);
    // With the night-only option a sun exactly on the horizon already counts as day.
    if (Mdf.SkydipsOnlyAtNight && sunElevation >= 0.0f) return;
    if (!Radiometer.SkyTipCapable[0] && !Radiometer.SkyTipCapable[1]) {
        CalActivity.CalibrationInProgress = CAL_NONE;
        return;
    }
    // Handed over before the mode, status bits or run state are changed here, so nothing needs
    // restoring on this path.
    if (HwConfig.DickeSwitching) {
        RunDickeSkyTipping();
        return;
    }
    SkyTipState& k = SkyTip;
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    ShowText(40, 13, 9, "Sky Tipping Calibration active...      ");
    CalActivity.CalibrationInProgress = CAL_SKY_TIP;
    // Noted before the first movement, as the return at the end needs the starting position.
    const float elevation = Positioner.CurrentElevation;
    const float ext = Positioner.CurrentExtAngle;
    const float azimuth = Azimuth.CurrentAzimuth;
    const bool turnAzimuth = State.Hierarchy == 0 && Mdf.ScanMode != SCAN_SATELLITE;
    SetStatusBits(STATUS_SKY_TIPPING, 1);
    CalActivity.SkyTipResult = TIP_RUNNING;
    k.TakingPart[0] =
        RunControl.SkyTipBand1Enabled != 0 && Radiometer.SkyTipCapable[0] && CountOf(0) > 0;
    k.TakingPart[1] =
        RunControl.SkyTipBand2Enabled != 0 && Radiometer.SkyTipCapable[1] && CountOf(1) > 0;
    BeginSkyTipRun();
    if (turnAzimuth) PointTo(Mdf.SkyTipAzimuth, AZIMUTH_ONLY_ELEVATION);

    const Measured measured = MeasurePositions();
    // The receiver results are still TIP_STOPPED from BeginSkyTipRun, so only the noise diodes
    // need attention.
    if (measured == Measured::Stopped) {
        TakingPartNoise(0);
        ParkNoiseDiodes();
    } else if (measured == Measured::ZenithTooWarm) {
        // Both receivers are marked failed, even if only one was too warm or only one took part.
        k.ReceiverResult[0] = k.ReceiverResult[1] = TIP_FAILURE;
    } else {
        k.ReceiverResult[0] = k.ReceiverResult[1] = TIP_STOPPED;
        RunSkyTipFit();
    }
    if (State.LoggingEnabled) AppendSkyDipLog();
    if (Radiometer.SecondMirrorAxis) {
        MoveElevationAndIrr(90.0f, 0);
        MoveExtAxis(ext);
    } else {
        MoveElevationAndIrr(elevation, 0);
    }
    WaitBoardCycles(10);
    if (turnAzimuth) PointTo(azimuth, AZIMUTH_ONLY_ELEVATION);
    SetStatusBits(STATUS_SKY_TIPPING, 0);
    // Packs both results into one number, receiver 1 in the low byte: success (2) and failure (3)
    // give 2 + 256 * 3 = 770.
    CalActivity.SkyTipResult = k.ReceiverResult[0] + 256 * k.ReceiverResult[1];
    ShowText(40, 13, 9, "Sky Tipping Calibration finished.      ");
    CalActivity.CalibrationInProgress = CAL_NONE;
    RestoreOperatingMode(mode);
    ShowOperatingMode();
}
