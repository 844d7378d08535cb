// A demo installation measures the simulated scene correctly from its first integration.
#include "acq/integration.h"
#include "app/command_line.h"
#include "app/run_program.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

TEST(DemoInstallation, MeasuresTheTrueBrightnessTemperaturesFromTheStart) {
    for (double scene : {80.0, 250.0}) {
        // The fixed scene temperature gives all channels one known answer. Each pass builds its
        // own instrument, so nothing carries over from 80 K to 250 K.
        test::SimInstrument qrv("{\"scene\": {\"fixed_temperature\": " + std::to_string(scene) + "}}");
        CommandLine cl;
        cl.seedType = 3;
        // Seeding must come before runMain, whose start-up needs the files of type 3. Success is 0
        // here.
        ASSERT_EQ(SeedDemoInstallation(cl), 0);
        qrv.keyAt(0, 'q');  // start-up runs in full, then the program ends
        ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
        ASSERT_EQ(State.CalibrationFileStatus, 1);
        float tb1[7] = {}, tb2[7] = {};
        // Both arrays have room for seven channels; the loops below look only at the channels the
        // type has.
        IntegrateMeasurement(tb1, tb2, 0);
        for (int c = 0; c < State.ChannelCountRx1; ++c)
            EXPECT_NEAR(tb1[c], scene, 1.5) << "scene " << scene << " receiver 1 channel " << c;
        for (int c = 0; c < State.ChannelCountRx2; ++c)
            EXPECT_NEAR(tb2[c], scene, 1.5) << "scene " << scene << " receiver 2 channel " << c;
    }
}

}  // namespace
