// Start-up with the calibration files: the calibration line, the channel-rate line, receivers
// whose detectors do not answer, and the side files read on the way.
#include "acq/integration.h"
#include "core/main_loop.h"
#include "tests/calibration/calibration_test_support.h"

namespace {

using caltest::ClbFile;

constexpr int GREEN = 10, RED = 12, WHITE = 15;

class StartUpCalibrationTest : public ::testing::Test {
  protected:
    explicit StartUpCalibrationTest(const std::string& scenario = "{}") : qrv(scenario) {
        // Done in the constructor, so that a test can add or replace calibration files before it
        // calls Run.
        qrv.writeMinimalInstallation(3);
    }
    void Run() {
        // The key is queued to arrive half a simulated second after start-up. It is what ends the
        // main loop, and runMain then returns EXIT_BY_KEY.
        qrv.keyAfterStartUp(sim::NS_PER_S / 2, 'q');
        ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
    }
    void ExpectText(int column, int row, const std::string& text, int colour) {
        // Screen columns count from 1 and string positions from 0. The colour is checked at the
        // first character of the text only.
        EXPECT_EQ(qrv.row(row).substr(size_t(column - 1), text.size()), text) << "row " << row;
        EXPECT_EQ(qrv.colourAt(column, row), colour) << text;
    }
    test::SimInstrument qrv;
};

TEST_F(StartUpCalibrationTest, FoundCalibrationIsLoadedWithItsSideFiles) {
    qrv.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(ClbFile::Plausible(7, 7)));
    float gains[14];
    for (int s = 0; s < 14; ++s)
        gains[s] = 0.005f + 0.0001f * float(s);
    qrv.writeFile("QRV/GAIN.DAT", caltest::FloatFile(gains, 14));
    // Only two values are given; the third, DelT[2], must then stay 0.
    qrv.writeFile("QRV/DELT.DAT", "  1.5\r\n  2.5\r\n");
    std::string offsets;
    // The file starts with this 32-bit word, and the seven channel offsets follow it as floats.
    caltest::PutI32(&offsets, 0x03453DFB);
    for (int c = 0; c < 7; ++c)
        caltest::PutF32(&offsets, 0.01f * float(c));
    qrv.writeFile("QRV/DELTA_F.ADJ", offsets);
    Run();
    ExpectText(1, 7, "Calibration File: ", WHITE);
    ExpectText(19, 7, "FOUND", GREEN);
    EXPECT_EQ(State.CalibrationFileStatus, CALIBRATION_FOUND);
    // Exact comparison is right here, because the gains were written as binary floats. Index 13 is
    // the last one, so a short read would show.
    EXPECT_EQ(Calibration.Gain[13], gains[13]);
    EXPECT_EQ(Calibration.DelT[1], 2.5f);
    EXPECT_EQ(Calibration.DelT[2], 0.0f);
    EXPECT_EQ(Calibration.FrequencyOffset[6], 0.06f);
    EXPECT_TRUE(qrv.exists("QRV/QRVDATA")) << "data directories";
}

TEST_F(StartUpCalibrationTest, MissingCalibrationIsShownInRed) {
    Run();
    ExpectText(19, 7, "NOT FOUND", RED);
    EXPECT_EQ(State.CalibrationFileStatus, CALIBRATION_NOT_FOUND);
}

TEST_F(StartUpCalibrationTest, CorruptedCalibrationIsShownInRed) {
    ClbFile bad = ClbFile::Plausible(7, 7);
    // One channel with a system temperature of zero is enough to have the whole file refused.
    bad.Tsys[3] = 0.0f;
    qrv.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(bad));
    Run();
    ExpectText(19, 7, "CORRUPTED", RED);
    EXPECT_EQ(State.CalibrationFileStatus, CALIBRATION_CORRUPTED);
}

TEST_F(StartUpCalibrationTest, ChannelRateLineShowsBothReceivers) {
    Run();
    ExpectText(40, 6, "Rec1:", WHITE);
    ExpectText(46, 6, "7", GREEN);
    ExpectText(55, 6, "7", GREEN);
    ExpectText(58, 6, "Chan. Int./Sec: ", WHITE);
    // The screen shows ten times the stored rate: 50 appears as 500.
    ExpectText(74, 6, std::to_string(Integration.ChannelRate * 10), GREEN);
    // One second of conversions at the default conversion time, 20 per sweep of 14 channels.
    EXPECT_EQ(Integration.ChannelRate, 50);
}

class DeadReceiverOneTest : public StartUpCalibrationTest {
  protected:
    // The first detector conversion (receiver 1's probe) times out.
    DeadReceiverOneTest() : StartUpCalibrationTest(R"({"faults": {"board_timeouts": 1}})") {}
};

TEST_F(DeadReceiverOneTest, ReceiverWhoseDetectorDoesNotAnswerIsSwitchedOff) {
    qrv.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(ClbFile::Plausible(7, 7)));
    Run();
    EXPECT_EQ(State.ChannelCountRx1, 0);
    EXPECT_EQ(State.ChannelCountRx2, 7);
    EXPECT_EQ(qrv.row(6).substr(39, 17), "Rec1: 0  Rec2: 7,");
    // Slots 0 to 6 belong to receiver 1 and 7 to 13 to receiver 2. Although the file covers all
    // 14, the slots of the receiver that was switched off must not count as calibrated.
    for (int s = 0; s < 14; ++s)
        EXPECT_EQ(Calibration.ChannelCalibrated[s], s < 7 ? 0 : 1) << s;
    // Seven channels at 30 % overhead: ten conversions per sweep.
    EXPECT_EQ(Integration.ChannelRate, 100);
}

} // namespace
