// A simulated instrument with the acquisition board up for a radiometer type, the channel rate
// measured and a calibration in memory that matches the simulated receivers, so that the
// integrations can be run and checked against the board's records and the receivers' truth.
#pragma once

#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "sim/acq_board.h"
#include "tests/support/sim_instrument.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace integrationtest {

// A noise-free world without gain drift and with a fixed scene temperature: every channel sees
// `sceneK`.
inline std::string QuietScene(double sceneK = 250.0) {
    return R"({"noise": {"enabled": 0},
               "receivers": {"1": {"gain_drift_per_hour": 0}, "2": {"gain_drift_per_hour": 0}},
               "scene": {"fixed_temperature": )" +
           std::to_string(sceneK) + "}}";
}

inline double TrueParameter(sim::World& world, int receiver, const char* name, int channel) {
    return world.scenario.number("receivers." + std::to_string(receiver) + "." + name + "." +
                                 std::to_string(channel));
}

// Board up (computer version 1) for a radiometer type, the set in memory made from the
// simulated receivers' true parameters with every channel calibrated, channel rate measured.
inline void StartAcquisition(sim::World& world, int type) {
    world.scenario.put("radiometer.type", type);
    State.RadiometerType = type;
    ApplyRadiometerType();
    HwConfig.PcVersion = 1;
    InitBoard();
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        const int r = s / 7 + 1, c = s % 7;
        const int32_t n = r == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
        Calibration.ChannelCalibrated[s] = c < n ? 1 : 0;
        Calibration.Gain[s] = float(TrueParameter(world, r, "Gain", c));
        Calibration.Tsys[s] = float(TrueParameter(world, r, "Tsys", c));
        Calibration.Alpha[s] = float(TrueParameter(world, r, "Alpha", c));
        Calibration.Tn[s] = float(TrueParameter(world, r, "Tn", c));
    }
    MeasureChannelRate();
}

class IntegrationTest : public ::testing::Test {
  protected:
    explicit IntegrationTest(const std::string& scenario = QuietScene()) : sim(scenario) {}

    sim::AcqBoard& board() { return sim.world().board(); }

    void Start(int type = 3) {
        StartAcquisition(sim.world(), type);
        seen_ = board().commandCount();
    }

    double True(int receiver, const char* name, int channel) {
        return TrueParameter(sim.world(), receiver, name, channel);
    }

    // The board's commands since the last call (or since Start).
    std::vector<sim::BoardCommand> NewCommands() {
        const auto& all = board().commands();
        const size_t fresh = std::min<size_t>(board().commandCount() - seen_, all.size());
        std::vector<sim::BoardCommand> out(all.end() - long(fresh), all.end());
        seen_ = board().commandCount();
        return out;
    }

    // Switch register values sent, in order.
    static std::vector<int> Switches(const std::vector<sim::BoardCommand>& commands) {
        std::vector<int> states;
        for (const auto& c : commands)
            if (c.kind == sim::BoardCommand::Kind::Switches) states.push_back(c.switches);
        return states;
    }

    // Mean detector voltage of a channel as the board's receivers make it for a switch state.
    double TrueVolts(int receiver, int channel, int switches) {
        sim::Radiometer::View view = board().view();
        view.switches = switches;
        return board().radiometer().meanVolts(receiver, channel, view, sim.world().clock.now());
    }

    test::SimInstrument sim;
    uint64_t seen_ = 0;
};

} // namespace integrationtest
