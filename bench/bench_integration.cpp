// The integration cycle on the simulated instrument: simulated and wall time per
// IntegrateMeasurement (10 and 6 phases), and the noise of the short integration that the
// instant measurement U3 runs, at a 250 K scene, against the radiometer equation for the
// conversions it actually integrated.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/spike_filter.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double SCENE_K = 250.0;

double TrueValue(sim::World& world, int receiver, const char* name, int channel) {
    return world.scenario.number("receivers." + std::to_string(receiver) + "." + name + "." +
                                 std::to_string(channel));
}

// Board up for type 3, the calibration set to the simulated receivers' truth.
void Start(sim::World& world) {
    State.RadiometerType = 3;
    ApplyRadiometerType();
    HwConfig.PcVersion = 1;
    InitBoard();
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        const int r = s / 7 + 1, c = s % 7;
        Calibration.ChannelCalibrated[s] = 1;
        Calibration.Gain[s] = float(TrueValue(world, r, "Gain", c));
        Calibration.Tsys[s] = float(TrueValue(world, r, "Tsys", c));
        Calibration.Alpha[s] = float(TrueValue(world, r, "Alpha", c));
        Calibration.Tn[s] = float(TrueValue(world, r, "Tn", c));
    }
    MeasureChannelRate();
}

void TimeIntegrations(sim::World& world, int shortIntegration, int runs) {
    float tb1[7] = {}, tb2[7] = {};
    const uint64_t ns0 = world.clock.now();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        IntegrateMeasurement(tb1, tb2, shortIntegration);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double simulated = double(world.clock.now() - ns0) / 1e9;
    std::printf("IntegrateMeasurement, %2d phases: %.4f simulated s, %.2f wall ms per call\n",
                shortIntegration ? 6 : 10, simulated / runs, 1000.0 * wall / runs);
}

// Standard deviation of each channel's brightness temperature over `runs` short integrations,
// against (T_RJ + Tsys) / sqrt(B tau n) taken to the physical scale; n = good conversions
// left after the spike filter.
void MeasureNoise(sim::World& world, int runs, const char* label) {
    double sum[14] = {}, sumSquares[14] = {};
    float tb1[7] = {}, tb2[7] = {};
    for (int i = 0; i < runs; ++i) {
        IntegrateMeasurement(tb1, tb2, 1);
        for (int c = 0; c < 7; ++c) {
            sum[c] += tb1[c];
            sumSquares[c] += double(tb1[c]) * tb1[c];
            sum[7 + c] += tb2[c];
            sumSquares[7 + c] += double(tb2[c]) * tb2[c];
        }
    }
    const double tau = world.scenario.number("noise.time_constant_ms") / 1000.0;
    const int phases = 6;
    std::printf("%s, %d runs of the short integration at %.0f K:\n", label, runs, SCENE_K);
    std::printf("  slot   NEdT measured   radiometer eq.   ratio\n");
    double ratioSum = 0.0;
    for (int s = 0; s < 14; ++s) {
        const int r = s / 7 + 1, c = s % 7;
        const bool switching = (r == 1 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2);
        const double mean = sum[s] / runs;
        const double measured = std::sqrt(std::max(0.0, sumSquares[s] / runs - mean * mean));
        const double n = double(switching ? phases / 2 : phases) *
                         double(Integration.ChannelRate - 2 * SpikeFilterDepth());
        const double bandwidth = TrueValue(world, r, "bandwidth_mhz", c) * 1e6;
        const float rj = ToRayleighJeansTemp(r, c, float(SCENE_K));
        const double sigmaRj =
            (rj + TrueValue(world, r, "Tsys", c)) / std::sqrt(bandwidth * tau * n);
        // The physical temperature moves by dT/dT_RJ per kelvin of Rayleigh-Jeans temperature.
        const double slope = (ToPhysicalTemp(r, c, rj + 0.5f) - ToPhysicalTemp(r, c, rj - 0.5f));
        const double expected = sigmaRj * slope;
        ratioSum += measured / expected;
        std::printf("  %4d   %10.4f K    %10.4f K    %6.3f\n", s, measured, expected,
                    measured / expected);
    }
    std::printf("  mean ratio measured / radiometer equation: %.3f\n", ratioSum / 14.0);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string scene = R"({"scene": {"fixed_temperature": 250.0},
        "receivers": {"1": {"gain_drift_per_hour": 0}, "2": {"gain_drift_per_hour": 0}}})";
    {
        test::SimInstrument instrument(scene);
        Start(instrument.world());
        std::printf("channel rate: %d sweeps per phase\n", Integration.ChannelRate);
        TimeIntegrations(instrument.world(), 0, 20);
        TimeIntegrations(instrument.world(), 1, 20);
        MeasureNoise(instrument.world(), runs, "no noise switching");
    }
    {
        test::SimInstrument instrument(scene);
        HwConfig.NoiseSwitchingRec1 = HwConfig.NoiseSwitchingRec2 = 1;
        Start(instrument.world());
        MeasureNoise(instrument.world(), runs, "both receivers noise switching (gain averaged)");
    }
    return 0;
}
