// The noise calibration: on the ambient target with and without the noise diode, Tsys and Gain
// of the receivers without continuous noise switching follow from the known Tn.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "calib/calibration_procedures.h"
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

constexpr int NOISE_CAL_INTEGRATIONS = 5; // per half

// Running sums that ComputeNoiseCalibration later turns into means in place. Uhn holds the
// voltages with noise on, Uh those with noise off, and HotLoadTemp adds up over both halves.
struct NoiseCalSums {
    float HotLoadTemp = 0.0f;
    float Uhn[2][CHANNELS_PER_RECEIVER] = {};
    float Uh[2][CHANNELS_PER_RECEIVER] = {};
};

bool Switching(int rx) {
    return (rx == 0 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2) != 0;
}

bool Covered(int rx) {
    return (rx == 0 ? Mdf.NoiseCalReceiver1 : Mdf.NoiseCalReceiver2) != 0;
}

// The clamp keeps the slot rx * CHANNELS_PER_RECEIVER + c inside the receiver's own block, even if
// the configured count is negative or too large.
int32_t CountOf(int rx) {
    const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

// A receiver's channels that this calibration recomputes.
bool Recalibrated(int rx) {
    return Calibration.ChannelCalibrated[rx * CHANNELS_PER_RECEIVER] && Covered(rx) &&
           !Switching(rx);
}

void StopSwitches() {
    SetSwitches(0, 0);
    WaitBoardCycles(1);
    ParkNoiseDiodes();
}

// One half: K integrations with the noise diodes as `noise`; false when stopped.
bool MeasureHalf(NoiseCalSums* sums, int noise) {
    float off[2][CHANNELS_PER_RECEIVER] = {}, on[2][CHANNELS_PER_RECEIVER] = {};
    for (int i = 0; i < NOISE_CAL_INTEGRATIONS; ++i) {
        // The stop request is tested before each integration. The switches are put back here
        // because the caller returns at once on false.
        if (MeasurementStopped()) {
            if (noise)
                StopSwitches();
            else
                ParkNoiseDiodes();
            return false;
        }
        sums->HotLoadTemp += ReadAmbientTarget();
        IntegrateCalibration(off[0], on[0], off[1], on[1], noise);
        AfterCalibrationIntegration();
        for (int rx = 0; rx < 2; ++rx) {
            for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
                // A noise-switching receiver delivers both voltages in every integration, so it
                // fills both sums in both halves. Another receiver fills only the sum that belongs
                // to the current half.
                if (Switching(rx)) {
                    sums->Uhn[rx][c] += on[rx][c];
                    sums->Uh[rx][c] += off[rx][c];
                } else if (noise) {
                    sums->Uhn[rx][c] += off[rx][c]; // carries the noise-on voltage
                } else {
                    sums->Uh[rx][c] += off[rx][c];
                }
            }
        }
    }
    return true;
}

bool MeasureNoiseCalibration(NoiseCalSums* sums) {
    SetSwitches(Switching(0) ? -1 : 1, Switching(1) ? -1 : 1);
    // The wait is needed only if at least one receiver has its diode held on for the whole first
    // half.
    if (!Switching(0) || !Switching(1)) WaitBoardCycles(80);
    if (!MeasureHalf(sums, 1)) return false;
    StopSwitches();
    if (!MeasureHalf(sums, 0)) return false;
    StopSwitches();
    return true;
}

void ComputeNoiseCalibration(NoiseCalSums* sums) {
    const int K = NOISE_CAL_INTEGRATIONS;
    // The target is read once per integration in both halves, so the divisor is 10, not 5.
    sums->HotLoadTemp /= 2.0f * K;
    for (int rx = 0; rx < 2; ++rx) {
        // A switching receiver has 10 contributions in each sum, any other receiver 5.
        const float d = Switching(rx) ? 2.0f * K : float(K);
        for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
            sums->Uhn[rx][c] /= d;
            sums->Uh[rx][c] /= d;
        }
    }
    float tsys[MAX_CHANNELS];
    for (int s = 0; s < MAX_CHANNELS; ++s)
        tsys[s] = Calibration.Tsys[s];
    for (int rx = 0; rx < 2; ++rx) {
        if (!Recalibrated(rx)) continue;
        for (int c = 0; c < CountOf(rx); ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            const float uhn = sums->Uhn[rx][c], uh = sums->Uh[rx][c];
            const double alpha = Calibration.Alpha[s], tn = Calibration.Tn[s];
            // Written as negated comparisons so that NaN is rejected too. Requiring uhn > uh makes
            // q positive, which both divisions below rely on. A rejected channel keeps its Tsys.
            if (!(uhn > 0.0f && uh > 0.0f && uhn > uh) || !(alpha > 0.0) || !(tn > 0.0)) continue;
            // With U = G * (Tsys + Th)^Alpha, q equals Tn / (Tsys + Th). For Alpha 1, uhn 1.2, uh
            // 1.0, Tn 200 and Th 290, q is 0.2, Tsys is 200 / 0.2 - 290 = 710, and Gain is 0.2 /
            // 200 * 1.0 = 0.001.
            const double q = std::pow(double(uhn) / uh, 1.0 / alpha) - 1.0;
            const double t = tn / q - ToRayleighJeansTemp(rx + 1, c, sums->HotLoadTemp);
            const double g = std::pow(q / tn, alpha) * uh;
            if (!std::isfinite(t) || !std::isfinite(g) || !(g > 0.0)) continue;
            Calibration.Tsys[s] = float(t);
            Calibration.Gain[s] = float(g);
        }
        ResetGainAverages(rx == 0, rx == 1);
    }
    // The new Tsys values go through the running average, which replaces Tsys.
    for (int s = 0; s < MAX_CHANNELS; ++s)
        tsys[s] = Calibration.Tsys[s];
    UpdateTsysAverage(Mdf.NoiseCalReceiver1 != 0, Mdf.NoiseCalReceiver2 != 0, tsys);
    // The averaged Tsys can differ from the one Gain was derived with, so Gain is solved again to
    // reproduce the measured Uh. If averaging turns 710 into 700 in the example above, Gain
    // becomes 1.0 / 990, about 0.00101.
    for (int rx = 0; rx < 2; ++rx) {
        if (!Recalibrated(rx)) continue;
        for (int c = 0; c < CountOf(rx); ++c) {
            const int s = rx * CHANNELS_PER_RECEIVER + c;
            const double a = std::pow(ToRayleighJeansTemp(rx + 1, c, sums->HotLoadTemp) +
                                          double(Calibration.Tsys[s]),
                                      double(Calibration.Alpha[s]));
            const double g = sums->Uh[rx][c] / a;
            if (std::isfinite(g) && g > 0.0) Calibration.Gain[s] = float(g);
        }
    }
    WriteGainFile();
    WriteTsysFile();
}

} // namespace

// Returns without touching any state on Dicke instruments, when both receivers switch
// continuously, or when one switches and the other is not covered by the measurement definition.
void RunNoiseCalibration() {
    const bool s1 = Switching(0), s2 = Switching(1);
    if (HwConfig.DickeSwitching || (s2 && !Mdf.NoiseCalReceiver1) ||
        (s1 && !Mdf.NoiseCalReceiver2) || (s1 && s2))
        return;
    CalActivity.NoiseCalibrationActive = 1;
    const int32_t mode = State.OperatingMode;
    State.OperatingMode = MODE_CALIBRATING;
    ShowOperatingMode();
    SetStatusBits(STATUS_NOISE_CAL, 1);
    CalActivity.CalibrationInProgress = CAL_NOISE;
    ShowText(40, 13, 9, "Noise Calibration active...        ");

    // Read before the move to the target, because it is the position to return to.
    const float elevation = Positioner.CurrentElevation;
    MoveToAmbientTarget();
    WaitBoardCycles(10);
    NoiseCalSums sums;
    // A stopped run skips the computation, so Tsys, Gain and their files stay as they were. The
    // return move and the status reset below still take place.
    if (MeasureNoiseCalibration(&sums)) ComputeNoiseCalibration(&sums);
    MoveElevationAndIrr(elevation, 0);
    WaitBoardCycles(5);
    ShowText(40, 13, 9, "%40s", "");
    ShowText(40, 13, 9, "Noise Calibration finished!        ");

    SetStatusBits(STATUS_NOISE_CAL, 0);
    RestoreOperatingMode(mode);
    ShowOperatingMode();
    CalActivity.CalibrationInProgress = CAL_NONE;
    CalActivity.NoiseCalibrationActive = 0;
}
