// A board brought up for a radiometer type with the positioner's step constants, as start-up
// leaves them before referencing.
#pragma once

#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "sim/world.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <cmath>
#include <gtest/gtest.h>

namespace postest {

// Prepares the simulated board for positioner tests and reads back what it did. Start brings the
// board up, stores encoder and resolution in HwConfig and then derives the step constants, which
// read that resolution, so the order matters. Tests can then compare the positioner's own figures
// with the true angles from Live and with the commands from NewMoves.
inline void SetStepConstants() {
    Positioner.ElevationStepsPerTurn = HwConfig.ElevStepperResolution == 1 ? 2400 : 600;
    // The radiometer type overrides the configured resolution, so types 10 and 12 ignore
    // ElevStepperResolution. With 600 steps a turn, one step is 0.6 degrees and 4096 / 600 = 6.83
    // counts.
    if (State.RadiometerType == 10) Positioner.ElevationStepsPerTurn = 200;
    if (State.RadiometerType == 12) Positioner.ElevationStepsPerTurn = 100;
    Positioner.ElevationCountsPerStep = 4096.0f / float(Positioner.ElevationStepsPerTurn);
    Positioner.ElevationStepDeg = 360.0f / float(Positioner.ElevationStepsPerTurn);
    Positioner.IrrCountsPerStep = 4096.0f / float(IRR_STEPS_PER_TURN);
    Positioner.IrrStepDeg = 360.0f / float(IRR_STEPS_PER_TURN);
}

inline double Live(sim::World& world, const char* name) {
    std::string value;
    const std::string error = world.scenario.get(name, &value);
    // EXPECT_EQ records a failure and goes on; std::stod then throws if the value is not a number.
    EXPECT_EQ(error, "") << name;
    return std::stod(value);
}

class PositionerTest : public testing::Test {
  protected:
    sim::AcqBoard& board() { return qrv.world().board(); }
    // The true angles as the control channel shows them.
    double TrueElevation() { return Live(qrv.world(), "mirror.elevation"); }
    double TrueIrr() { return Live(qrv.world(), "mirror.irr"); }
    double TrueExt() { return Live(qrv.world(), "mirror.ext"); }
    uint64_t Now() { return qrv.world().clock.now(); }
    void Start(int type = 3, int encoder = 0, int fine = 0) {
        acqtest::StartBoard(qrv.world(), type, 1, 0);
        HwConfig.ElevationEncoder = encoder;
        HwConfig.ElevStepperResolution = fine;
        SetStepConstants();
    }
    // Moves and commands the board acted on since the last call.
    std::vector<std::string> NewMoves() {
        std::vector<std::string> moves;
        const auto& commands = board().commands();
        for (size_t i = seen_; i < commands.size(); ++i) {
            const std::string text = commands[i].text();
            if (text.find("move") != std::string::npos) moves.push_back(text);
        }
        // Commands that are not moves are passed over for good too, so a second call without new
        // commands returns an empty list.
        seen_ = commands.size();
        return moves;
    }
    test::SimInstrument qrv;
    size_t seen_ = 0;
};

} // namespace postest
