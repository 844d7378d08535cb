// Start-up brings the board up, shows it on row 2, and leaves the heater and the switch register
// off whatever the board latched before (a restart keeps the board's latches).
#include "acq/board.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "tests/support/acq_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

using Kind = sim::BoardCommand::Kind;

// A restart is played through on a board that was left switched on. The test turns the heater and
// both switches on, resets the program's state but not the board, and runs the main program until
// a key ends it. It then checks the screen, the commands sent since the reset, the board's latches
// and the status word.
TEST(StartUpBoard, SwitchesHeaterAndSwitchRegisterOffAndShowsTheBoard) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    acqtest::StartBoard(qrv.world());
    SetBlowerHeater(1);
    SetSwitches(1, 1);
    ASSERT_EQ(qrv.world().board().heater(), 1);
    // One bit for each switch: 1 + 2 = 3.
    ASSERT_EQ(qrv.world().board().switches(), 3);
    ResetProgramState();
    // Commands from this index on belong to start-up; the earlier ones are the test's own.
    const size_t first = qrv.world().board().commands().size();

    // The key has to be queued before runMain, since it is what ends the run.
    qrv.keyAfterStartUp(2 * sim::NS_PER_S, 'q');
    ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);

    EXPECT_EQ(qrv.row(2).substr(0, 33), "Data Aquisition Board: RESPONDING");
    EXPECT_EQ(qrv.colourAt(1, 2), COLOR_WHITE);
    // The label with its trailing space is 23 characters long, so column 24 is the first letter of
    // RESPONDING.
    EXPECT_EQ(qrv.colourAt(24, 2), COLOR_LIGHT_GREEN);
    std::vector<std::string> switching;
    const auto& commands = qrv.world().board().commands();
    for (size_t i = first; i < commands.size(); ++i)
        if (commands[i].kind == Kind::Heater || commands[i].kind == Kind::Switches)
            switching.push_back(commands[i].text());
    // Guards the two element accesses below.
    ASSERT_GE(switching.size(), 2u);
    EXPECT_EQ(switching[0], "heater on=0");
    EXPECT_EQ(switching[1], "switches state=0");
    EXPECT_EQ(qrv.world().board().heater(), 0);
    EXPECT_EQ(qrv.world().board().switches(), 0);
    // A switch register of 0 goes with both noise diode bits set, while the heater bit is clear.
    EXPECT_EQ(State.StatusWord & (STATUS_HEATER | STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2),
              STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2);
    EXPECT_EQ(qrv.world().board().violationCount(), 0u) << qrv.world().board().violationSummary();
}

} // namespace
