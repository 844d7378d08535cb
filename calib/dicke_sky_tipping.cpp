// The Dicke sky tipping: receiver 1's channels, the Dicke switch (output 2) selecting the
// reference and the noise diode on output 1.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "calib/calibration_procedures.h"
#include "calib/sky_tip_run.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include <cmath>

namespace {

// Handed to PointTo in place of an elevation when only the azimuth is to turn.
constexpr float AZIMUTH_ONLY_ELEVATION = -100.0f;
constexpr int SWITCH_SETTLE_MS = 30;

int32_t Channels() {
    const int32_t n = State.ChannelCountRx1;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

// N Dicke integrations into sums (and optionally a second set); false when stopped.
bool Integrations(float* sums, float* side) {
    float v[2][CHANNELS_PER_RECEIVER] = {};
    for (int i = 0; i < SKY_TIP_INTEGRATIONS; ++i) {
        // Checked before each integration so that a stop takes effect within a position; the sums
        // are then incomplete and the caller drops them.
        if (MeasurementStopped()) return false;
        IntegrateVoltages(v[0], v[1]);
        AfterCalibrationIntegration();
        for (int c = 0; c < Channels(); ++c) {
            sums[c] += v[0][c];
            // The side array gets the same readings, so one side can be judged alone while sums
            // runs on over both.
            if (side) side[c] += v[0][c];
        }
    }
    return true;
}

// Fits sums of exactly one Integrations run; the two-sided positions divide by their own doubled
// count instead.
void Means(float* sums, float* out) {
    for (int c = 0; c < Channels(); ++c)
        out[c] = sums[c] / SKY_TIP_INTEGRATIONS;
}

// Inverts the linear model with the calibration in force: 0.5 V at a gain of 0.0025 V/K and a Tsys
// of 150 K gives 50 K. Gain must not be zero.
float DickeTemperature(int c, float v) {
    return v / Calibration.Gain[c] - Calibration.Tsys[c];
}

enum class Measured { Complete, Stopped, ZenithTooWarm };

// Visits the sky angles first and the ambient target last, at index AngleCount. Zenith and ambient
// also get a Dicke-switched measurement, and ambient the noise-diode one, before the plain
// integration that every position shares.
Measured MeasureDickePositions() {
    SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    for (int p = 0; p <= A; ++p) {
        // The angle table is read backwards: with 4 angles, position 0 takes entry 3 and position
        // 3 takes entry 0. Position 0 is treated as zenith, so the table's last entry has to be
        // that one.
        const float angle = p < A ? Mdf.SkyTipAngles[A - 1 - p] : -90.0f;
        if (p == A)
            MoveToAmbientTarget();
        else
            MoveElevationAndIrr(angle, 0);
        // Where an encoder exists, the airmass follows the angle actually reached and not the one
        // commanded. The ambient position has no airmass.
        if (HwConfig.ElevationEncoder) {
            WaitBoardCycles(10);
            const float e = ElevationEncoderAngle(ReadElevationEncoder());
            if (p < A) {
                k.Airmass[p] = AirmassOf(e);
                if (p >= 1) k.TanSquared[p] = TanSquaredOf(e);
            }
        }
        float sums[CHANNELS_PER_RECEIVER] = {};
        if (p == A) {
            const float hot1 = Radiometer.ManualTargetChange ? 0.0f : ReadAmbientTarget();
            SetSwitches(0, 1);
            DelayMs(SWITCH_SETTLE_MS);
            if (!Integrations(sums, nullptr)) return Measured::Stopped;
            Means(sums, k.AmbientSwitchedVolts);
            // The mean of the readings before and after the switched integrations allows for
            // drift: 295.0 and 295.4 K give 295.2 K.
            if (!Radiometer.ManualTargetChange) k.HotLoadTemp = 0.5f * (hot1 + ReadAmbientTarget());
            SetSwitches(0, 0);
            DelayMs(SWITCH_SETTLE_MS);
            float d[2][CHANNELS_PER_RECEIVER] = {}, dsum[CHANNELS_PER_RECEIVER] = {};
            for (int i = 0; i < SKY_TIP_INTEGRATIONS; ++i) {
                if (MeasurementStopped()) return Measured::Stopped;
                IntegrateNoiseDifference(d[0], d[1]);
                for (int c = 0; c < Channels(); ++c)
                    dsum[c] += d[0][c];
            }
            Means(dsum, k.NoiseDifference);
        }
        if (p == 0) {
            SetSwitches(-1, 1);
            DelayMs(SWITCH_SETTLE_MS);
            float zs[CHANNELS_PER_RECEIVER] = {};
            if (!Integrations(zs, nullptr)) return Measured::Stopped;
            Means(zs, k.ZenithSwitchedVolts);
            SetSwitches(0, 0);
            DelayMs(SWITCH_SETTLE_MS);
        }
        SetSwitches(0, 0);
        DelayMs(SWITCH_SETTLE_MS);
        // At the ambient position sums still holds the Dicke-switched integrations, which must not
        // enter the plain voltage.
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
            sums[c] = 0.0f;
        float side1[CHANNELS_PER_RECEIVER] = {}, side2[CHANNELS_PER_RECEIVER] = {};
        if (!Integrations(sums, side1)) return Measured::Stopped;
        float n = SKY_TIP_INTEGRATIONS;
        // Repeats the position on the mirrored side, 30 degrees becoming 150, and averages both.
        // Zenith is left out, as is the ambient target.
        if (Mdf.SkyTipBilateral && p > 0 && p < A) {
            MoveElevationAndIrr(180.0f - angle, 0);
            WaitBoardCycles(2);
            SetSwitches(0, 0);
            DelayMs(SWITCH_SETTLE_MS);
            if (!Integrations(sums, side2)) return Measured::Stopped;
            n *= 2.0f;
            for (int c = 0; c < Channels(); ++c) {
                const float t1 = DickeTemperature(c, side1[c] / SKY_TIP_INTEGRATIONS);
                const float t2 = DickeTemperature(c, side2[c] / SKY_TIP_INTEGRATIONS);
                // The flag is only ever cleared in this loop, so a disagreement at one angle marks
                // the channel for the rest of the run.
                if (!BilateralSidesAgree(t1, t2)) k.BilateralConsistent[c] = 0;
            }
        }
        ParkNoiseDiodes();
        for (int c = 0; c < Channels(); ++c)
            k.SkyTipVoltages[c][p] = sums[c] / n;
        // Tested right after the first position, so a zenith that is too warm ends the run before
        // time is spent on the other angles. The gain is checked because the conversion divides by
        // it.
        if (p == 0 && Mdf.MASkyTipZenitThresh && RunControl.SkyTipBand1Enabled &&
            Calibration.Gain[0] > 0.0f) {
            const float tb = ToPhysicalTemp(1, 0, DickeTemperature(0, k.SkyTipVoltages[0][0]));
            if (tb > Mdf.MAZenitThresh[0]) return Measured::ZenithTooWarm;
        }
    }
    return Measured::Complete;
}

} // namespace

// Takes the calibrating mode, measures the positions, hands complete data to RunDickeSkyTipFit and
// returns the mirror to where it was. The closing steps run for each outcome, so a stopped run
// also restores pointing and status.
void RunDickeSkyTipping() {
    SkyTipState& k = SkyTip;
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    CalActivity.CalibrationInProgress = CAL_SKY_TIP;
    ShowText(40, 13, 9, "Sky Tipping Calibration Running...     ");
    const float elevation = Positioner.CurrentElevation;
    const float azimuth = Azimuth.CurrentAzimuth;
    // The azimuth is turned only at hierarchy 0 and outside satellite scans; the same flag decides
    // the way back.
    const bool turnAzimuth = State.Hierarchy == 0 && Mdf.ScanMode != SCAN_SATELLITE;
    SetStatusBits(STATUS_SKY_TIPPING, 1);
    CalActivity.SkyTipResult = TIP_RUNNING;
    k.TakingPart[0] = Channels() > 0;
    k.TakingPart[1] = 0;
    BeginSkyTipRun();
    // Types whose targets are changed by hand have no ambient sensor reading: the hot load is
    // the one of the calibration in force.
    if (Radiometer.ManualTargetChange) k.HotLoadTemp = Calibration.MeanHotLoadTemp[0];
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        k.AmbientSwitchedVolts[c] = k.ZenithSwitchedVolts[c] = k.NoiseDifference[c] = 0.0f;
        k.Tmr[c] = ComputeTmr(State.Receiver1Frequencies[c]);
    }
    if (turnAzimuth) PointTo(Mdf.SkyTipAzimuth, AZIMUTH_ONLY_ELEVATION);
    k.ReceiverTemp[0] = ReadReceiverTemp1();
    k.ReceiverTemp[1] = ReadReceiverTemp2();

    const Measured measured = MeasureDickePositions();
    if (measured == Measured::Stopped) {
        // A stop can come while the Dicke switch is working or the diodes are in use, so both are
        // put back to rest here.
        SetSwitches(0, 0);
        ParkNoiseDiodes();
        k.ReceiverResult[0] = TIP_STOPPED;
    } else if (measured == Measured::ZenithTooWarm) {
        k.ReceiverResult[0] = TIP_FAILURE;
    } else {
        // Stands only until the fit returns, which sets success or failure itself.
        k.ReceiverResult[0] = TIP_STOPPED;
        RunDickeSkyTipFit();
    }
    MoveElevationAndIrr(elevation, 0);
    WaitBoardCycles(5);
    if (turnAzimuth) PointTo(azimuth, AZIMUTH_ONLY_ELEVATION);
    SetStatusBits(STATUS_SKY_TIPPING, 0);
    // Replaces the running value only after the mirror is back, so the result appears once the
    // movements have been commanded.
    CalActivity.SkyTipResult = k.ReceiverResult[0];
    ShowText(40, 13, 9, "Sky Tipping Calibration finished.      ");
    CalActivity.CalibrationInProgress = CAL_NONE;
    // Puts the earlier mode back only if the mode is still calibrating; a standby set by the host
    // during the run stays.
    RestoreOperatingMode(mode);
    ShowOperatingMode();
}
