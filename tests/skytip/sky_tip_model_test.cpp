// The pieces of the fit on their own: the mean radiating temperature model, air masses, the
// opacity line, the noise-diode derivation; the C5 reply and the SkyDip.LOG record.
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "host/link_error.h"
#include "host/sky_tip_result.h"
#include "tests/hostlink/link_bench.h"
#include "tests/skytip/sky_tip_test_support.h"
#include <sstream>

namespace {

using skytiptest::SkyTipTest;

class TmrModelTest : public SkyTipTest {
  protected:
    void SetUp() override {
        SkyTipTest::SetUp();
        LoadDefaultTmrCoefficients();
        Sensors.AirTemperature = 288.15f;
        Sensors.RelativeHumidity = 60.0f;
        Sensors.MetPressure = 1013.0f;
    }
    // The default node value at a frequency node, computed here from the table.
    static double Node(double offset, double k, double rh, double pa) {
        return offset + k * 288.15 + rh * 60.0 + pa * 101300.0;
    }
};

TEST_F(TmrModelTest, DefaultModelInterpolatesBetweenItsNodes) {
    const double at2223 = Node(-118.34, 1.1642, 0.17237, 0.00040452);
    const double at2298 = Node(-129.7, 1.0799, 0.13585, 0.00082653);
    EXPECT_NEAR(ComputeTmr(22.23f), at2223, 1e-3);
    EXPECT_NEAR(ComputeTmr(22.605f), 0.5 * (at2223 + at2298), 1e-3);
    // Below the lowest node the lowest node's value; above the highest the line goes on.
    EXPECT_NEAR(ComputeTmr(5.0f), Node(66.65495, 0.688833, 0.0, 0.0), 1e-3);
    const double at90 = Node(-152.2, 1.1707, 0.15129, 0.0008005);
    const double at157 = Node(-144.06, 1.1259, 0.13288, 0.00089556);
    EXPECT_NEAR(ComputeTmr(183.0f), at157 + (at157 - at90) * (183.0 - 157.07) / (157.07 - 90.0),
                2e-3);
}

TEST_F(TmrModelTest, ElevationNodesAndQuadraticTerms) {
    Mdf.FAnzTmr = 1;
    Mdf.AngAnzTmr = 2;
    Mdf.AngsTmr[0] = 90.0f;
    Mdf.AngsTmr[1] = 30.0f;
    Mdf.OffsetTmr[0] = 270.0f; // 90 degrees
    Mdf.OffsetTmr[1] = 280.0f; // 30 degrees
    for (int l = 0; l < 3; ++l)
        Mdf.SensorLTmr[l][0] = Mdf.SensorLTmr[l][1] = 0.0f;
    Positioner.CurrentElevation = 60.0f;
    EXPECT_NEAR(ComputeTmr(22.0f), 275.0, 1e-4);
    Positioner.CurrentElevation = 10.0f; // limited to the lowest node
    EXPECT_NEAR(ComputeTmr(22.0f), 280.0, 1e-4);
    Positioner.CurrentElevation = 90.0f;
    Mdf.RetTypeTmr = 1;
    Mdf.SensorQTmr[2][0] = 1e-8f;
    EXPECT_NEAR(ComputeTmr(22.0f), 270.0 + 1e-8 * 1013.0 * 1013.0 * 10000.0, 1e-3);
}

TEST(OpacityFit, AirMassesAndTheLine) {
    EXPECT_EQ(AirmassOf(90.0f), 1.0f);
    EXPECT_NEAR(AirmassOf(30.0f), 2.0 - 2.0 * 3.0 / 3185.0, 1e-6);
    const float m[] = {1.0f, 2.0f, 3.0f};
    const float onLine[] = {0.1f, 0.2f, 0.3f};
    float slope = 0.0f, chi = -1.0f;
    EXPECT_NEAR(FitOpacitySlope(m, onLine, 3, &slope, &chi), 1.0, 1e-6);
    EXPECT_NEAR(slope, 0.1, 1e-7);
    EXPECT_NEAR(chi, 0.0, 1e-6);
    // Off the line through the origin: chi^2 is 10^6 x the mean squared residual.
    const float offset[] = {0.11f, 0.21f, 0.31f};
    FitOpacitySlope(m, offset, 3, &slope, &chi);
    const double b = (0.11 + 0.42 + 0.93) / 14.0;
    const double r =
        (b - 0.11) * (b - 0.11) + (2 * b - 0.21) * (2 * b - 0.21) + (3 * b - 0.31) * (3 * b - 0.31);
    EXPECT_NEAR(chi, 1e6 * r / 3.0, 1e-2);
    // One point: no correlation and no residual.
    EXPECT_EQ(FitOpacitySlope(m, onLine, 1, &slope, &chi), 0.0f);
    EXPECT_EQ(chi, 0.0f);
    EXPECT_NEAR(slope, 0.1, 1e-7);
}

TEST_F(SkyTipTest, DeriveParametersNeedsDistinctVoltagesAndAPositiveTn) {
    Calibration.Alpha[0] = 1.0f;
    SlotParameters p{1.0f, 2.0f, 3.0f, 4.0f};
    // Differences at their limits give nothing.
    EXPECT_EQ(DeriveParametersWithNoise(0, 290.0f, 15.0f, 3.0f, 4.0f, 2.98f, 3.0f, &p), 0);
    EXPECT_EQ(DeriveParametersWithNoise(0, 290.0f, 15.0f, 3.0f, 3.01f, 2.0f, 3.0f, &p), 0);
    // A noise step downwards (Tn < 0) leaves the parameters as they were.
    EXPECT_EQ(DeriveParametersWithNoise(0, 290.0f, 15.0f, 3.0f, 2.5f, 2.0f, 1.5f, &p), 0);
    Mdf.NoiseCalReceiver1 = 1;
    EXPECT_EQ(DeriveParametersWithNoise(0, 290.0f, 15.0f, 3.0f, 2.5f, 2.0f, 1.5f, &p), 0);
    EXPECT_EQ(p.Tn, 4.0f);
    // Exact voltages of Tsys 500, Gain 0.004, Tn 300, linear: all four come back.
    Mdf.NoiseCalReceiver1 = 0;
    const float va = 0.004f * (290.0f + 500.0f), vz = 0.004f * (15.0f + 500.0f);
    ASSERT_EQ(
        DeriveParametersWithNoise(0, 290.0f, 15.0f, va, 0.004f * 1090.0f, vz, 0.004f * 815.0f, &p),
        1);
    EXPECT_NEAR(p.Tsys, 500.0f, 0.05f);
    EXPECT_NEAR(p.Gain, 0.004f, 1e-7f);
    EXPECT_NEAR(p.Tn, 300.0f, 0.05f);
    EXPECT_EQ(p.Alpha, 1.0f);
}

class SkyTipResultCommandTest : public SkyTipTest {
  protected:
    SkyTipResultCommandTest() : bench(test::Cable::SixWire) {}
    test::Bytes Ask() {
        bench.peer.sendData(hostlink_test::Command('C', '5'));
        EXPECT_TRUE(bench.serve());
        const auto messages = bench.peer.segmentedMessages();
        return messages.empty() ? test::Bytes{} : messages.back();
    }
    static int Int16(const test::Bytes& b, size_t at) {
        return int16_t(uint16_t(b[at] | b[at + 1] << 8));
    }
    hostlink_test::LinkBench bench;
};

TEST_F(SkyTipResultCommandTest, LayoutWithLargeAndUndefinedValuesHeld) {
    OlderCalibration();
    MeasureClearSky();
    RunSkyTipFit();
    SkyTip.ChiSquare[1] = 500.0f;        // x 100 beyond int16
    SkyTip.ChiSquare[2] = std::nanf(""); // never on the wire
    SkyTip.TauSuccess[6] = 0;            // no opacities for this channel
    const test::Bytes b = Ask();
    const int A = 5;
    // Two band bytes; the five arrays of each receiver with channels (receiver 2 too, though
    // it took no part); air masses; 14 success bytes; then receiver 1's channel details.
    const size_t perReceiver = 7 * 2 * 4 + 7 * 4;
    const size_t head = 2 + 2 * perReceiver + 1 + 2 * A + 14;
    const size_t perChannel = 2 * (A + 1) + 2 * A + 4 + 4;
    ASSERT_EQ(b.size(), head + 6 * perChannel + 2 * (A + 1));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(Int16(b, 2), int(Calibration.Gain[0] * 5000000.0));
    const size_t chi = 2 + 7 * 2 * 3 + 7 * 4;
    EXPECT_EQ(Int16(b, chi + 2), 32767);
    EXPECT_EQ(Int16(b, chi + 4), 0);
    EXPECT_EQ(b[2 + 2 * perReceiver], A);
    EXPECT_EQ(Int16(b, 2 + 2 * perReceiver + 1), 1000) << "zenith air mass";
    EXPECT_EQ(b[head - 14 + 6], 0);
    EXPECT_EQ(b[head - 14], 2);
    // Channel 0: voltages of the sky positions and the ambient target, then the opacities.
    EXPECT_EQ(Int16(b, head), int(SkyTip.SkyTipVoltages[0][0] * 10000.0f));
    float tau;
    std::memcpy(&tau, &b[head + perChannel - 4], 4);
    EXPECT_EQ(tau, SkyTip.TauZenith[0]);

    // The host's reading of the same reply.
    const qrvhost::SkyTipResult r = qrvhost::DecodeSkyTipResult(b, 7, 7);
    ASSERT_EQ(r.receivers[0].size(), 7u);
    EXPECT_EQ(r.receivers[0][0].zenithOpacity, SkyTip.TauZenith[0]);
    EXPECT_EQ(r.receivers[0][1].chiSquare, 327.67);
    EXPECT_EQ(r.receivers[0][6].slantOpacity.size(), 0u);
    EXPECT_NEAR(r.receivers[0][3].tn, Calibration.Tn[3], 0.05);
    EXPECT_EQ(r.airmass.size(), 5u);
    EXPECT_THROW(qrvhost::DecodeSkyTipResult(std::span(b).first(b.size() - 1), 7, 7),
                 qrvhost::DecodeError);
    EXPECT_NE(qrvhost::FormatSkyTipResult(r).find("updated"), std::string::npos);
}

TEST_F(SkyTipTest, LogRecordOfARun) {
    OlderCalibration();
    MeasureClearSky();
    RunSkyTipFit();
    std::snprintf(State.RadiometerTypeName, sizeof State.RadiometerTypeName, "ZYL-R03");
    AppendSkyDipLog();
    AppendSkyDipLog();
    const std::string log = sim.readFile("QRV/SkyDip.LOG");
    std::istringstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line, '\n');) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << line;
        lines.push_back(line.substr(0, line.size() - 1));
    }
    EXPECT_EQ(lines[2], "######################### Next Sky Tipping Calibration "
                        "##############################");
    EXPECT_EQ(lines[3].substr(0, 11), "Time/Date: ");
    EXPECT_EQ(lines[4], "Radiometer: ZYL-R03");
    EXPECT_EQ(lines[5], "Chi^2 Thresh.(Rec.1): 5.00, Lin. Corr. Thresh.: 0.99950 ");
    EXPECT_EQ(lines[8], "Voltages (Rec.1): ");
    char expected[64];
    std::snprintf(expected, sizeof expected, "22.24 GHz: %6.4f V, ",
                  double(SkyTip.SkyTipVoltages[0][0]));
    EXPECT_EQ(lines[9].substr(0, 20), std::string(expected).substr(0, 20));
    EXPECT_NE(log.find("Tau Success (Rec.1): 2   2   2   2   2   2   2   \r\n"), std::string::npos);
    EXPECT_NE(log.find("Total Success Result: 2\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Rec.2"), std::string::npos) << "receiver 2 took no part";
    EXPECT_EQ(log.find("nan"), std::string::npos);
    EXPECT_NE(log.rfind("Next Sky Tipping"), log.find("Next Sky Tipping")) << "appended";
}

} // namespace
