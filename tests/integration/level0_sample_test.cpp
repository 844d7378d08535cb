// The hand-over of a level-0 sample: flags, IRR temperatures, time, and who stores it.
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/voltage_integration_steps.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "measure/measurement_definition.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>

namespace {

class Level0SampleTest : public ::testing::Test {
  protected:
    test::SimInstrument sim;
};

// The five arguments map to bits 0 to 4. The first call uses up the pending state, so the later
// ones show the arguments: (0, -1, 0, -5, 1) sets bits 1, 3 and 4, which is 0x1A.
TEST_F(Level0SampleTest, FirstSampleTakesAllFlagsThenTheyFollowTheirArguments) {
    State.IrrInstalled = 1;
    Integration.Level0Flags = 0;
    RecordLevel0Sample(0, 0, 0, 0, 0);
    EXPECT_EQ(Integration.Level0Flags, 0x1F) << "pending flags count as 1";
    RecordLevel0Sample(0, -1, 0, -5, 1);
    EXPECT_EQ(Integration.Level0Flags, 0x1A);
    // The third argument differs: -1 leaves bit 2 clear, while -1 in the second sets bit 1, hence
    // 0x03.
    RecordLevel0Sample(7, -1, -1, 0, 0);
    EXPECT_EQ(Integration.Level0Flags, 0x03);
    Integration.Level0FlagsPending = 1;
    RecordLevel0Sample(0, 0, 0, 0, 0);
    EXPECT_EQ(Integration.Level0Flags, 0x1F);
}

TEST_F(Level0SampleTest, WithoutInfraredTheTemperaturesAreMinus100AndBitFourStays) {
    Integration.Level0FlagsPending = 0;
    // Bit 4 is set beforehand and the last argument is 0, so 0x1F means bits 0 to 3 came from the
    // arguments and bit 4 was left alone.
    Integration.Level0Flags = 0x10;
    RecordLevel0Sample(1, 1, 1, 1, 0);
    EXPECT_EQ(Integration.Level0Flags, 0x1F);
    EXPECT_EQ(Integration.Level0IrrTemps[0], -100.0f);
    EXPECT_EQ(Integration.Level0IrrTemps[1], -100.0f);
}

TEST_F(Level0SampleTest, SampleIsTimedAnnouncedAndStoredOnlyByAMasterWithoutSlave) {
    State.CurrentTime = 123456;
    Integration.NewDataBits = 0;
    Mdf.StoreData = 0;
    // With StoreData off the result is 0, yet the sample is still timed and announced.
    EXPECT_EQ(RecordLevel0Sample(1, 1, 1, 1, 1), 0);
    EXPECT_EQ(Integration.Level0Time, 123456);
    EXPECT_EQ(Integration.NewDataBits, NEW_DATA_DETECTOR_VOLTAGES);
    Mdf.StoreData = 1;
    State.Hierarchy = 2;
    EXPECT_EQ(RecordLevel0Sample(1, 1, 1, 1, 1), 2);
    State.Hierarchy = 0;
    State.SlavePresent = 1;
    EXPECT_EQ(RecordLevel0Sample(1, 1, 1, 1, 1), 1);
}

TEST_F(Level0SampleTest, SampleCarriesTheElevationAndTheAzimuth) {
    Positioner.CurrentElevation = 30.0f;
    Azimuth.CurrentAzimuth = 123.5f;
    Mdf.DetectorVoltageRecording = 0;
    FinishLevel0Sample();
    EXPECT_FLOAT_EQ(Integration.Level0Elevation, 30.0f);
    EXPECT_FLOAT_EQ(Integration.Level0Azimuth, 123.5f);
    // Changed between the two hand-over routes, so the second check cannot pass on the value left
    // by the first.
    Azimuth.CurrentAzimuth = 7.25f;
    Mdf.DetectorVoltageRecording = 1;
    const float volts[7] = {};
    HandOverVoltages(volts, volts);
    EXPECT_FLOAT_EQ(Integration.Level0Azimuth, 7.25f);
}

} // namespace
