// The calibrations inside a measurement on the simulated instrument in fast mode: simulated and
// wall time of one sky tipping (five angles) and one relative calibration (10 integrations).
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibration_procedures.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Builds a dotted scenario path, such as receivers.2.Gain.3 for channel 3 of receiver 2. Receivers
// count from 1, channels from 0.
double TrueValue(sim::World& world, int receiver, const char* name, int channel) {
    return world.scenario.number("receivers." + std::to_string(receiver) + "." + name + "." +
                                 std::to_string(channel));
}

void Start(test::SimInstrument& qrv) {
    sim::World& world = qrv.world();
    State.RadiometerType = 3;
    ApplyRadiometerType();
    HwConfig.PcVersion = 1;
    InitBoard();
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        // Seven channels per receiver: s = 9 is channel 2 of receiver 2.
        const int r = s / 7 + 1, c = s % 7;
        // Starts from the scenario's own true values, so the calibrations have a valid state to
        // work from without an absolute calibration first.
        Calibration.ChannelCalibrated[s] = 1;
        Calibration.Gain[s] = float(TrueValue(world, r, "Gain", c));
        Calibration.Tsys[s] = float(TrueValue(world, r, "Tsys", c));
        Calibration.Alpha[s] = float(TrueValue(world, r, "Alpha", c));
        Calibration.Tn[s] = float(TrueValue(world, r, "Tn", c));
    }
    MeasureChannelRate();
    Positioner.ElevationStepsPerTurn = 600;
    // The encoder's 4096 counts spread over 600 steps give about 6.83 counts per step, and 360 /
    // 600 gives the 0.6 degrees below. The three values must change together.
    Positioner.ElevationCountsPerStep = 4096.0f / 600.0f;
    Positioner.ElevationStepDeg = 0.6f;
    State.ElevationOk = ReferenceElevation();
    State.OperatingMode = MODE_RUNNING;
    RunControl.SkyTipBand1Enabled = 1;
    // Each angle is a whole number of 0.6 degree steps (32, 39, 50, 70 and 150), and they span
    // about 3 air masses down to 1.
    const float angles[] = {19.2f, 23.4f, 30.0f, 42.0f, 90.0f};
    Mdf.SkyTipAngleCount = 5;
    for (int i = 0; i < 5; ++i)
        Mdf.SkyTipAngles[i] = angles[i];
    Mdf.RelCalIntTime = 10;
    LoadDefaultTmrCoefficients();
}

template <typename F> void Time(test::SimInstrument& qrv, const char* name, int runs, F run) {
    // Both clocks are read around the whole batch and divided by the number of runs, so the
    // figures are means. The simulated clock counts nanoseconds.
    const uint64_t ns0 = qrv.world().clock.now();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count() / runs;
    const double simulated = double(qrv.world().clock.now() - ns0) * 1e-9 / runs;
    std::printf("%-22s %8.1f s simulated  %7.3f s wall  (%.0f x real time)\n", name, simulated,
                wall, simulated / wall);
}

} // namespace

int main() {
    test::SimInstrument qrv;
    Start(qrv);
    Time(qrv, "sky tipping", 3, [] { RunSkyTipping(); });
    Time(qrv, "relative calibration", 5, [] { RunRelativeCalibration(); });
    Time(qrv, "noise calibration", 5, [] {
        // Set inside the timed call, so both flags are 1 at the start of each run.
        Mdf.NoiseCalReceiver1 = Mdf.NoiseCalReceiver2 = 1;
        RunNoiseCalibration();
    });
    return 0;
}
