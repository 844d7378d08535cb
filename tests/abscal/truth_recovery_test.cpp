// The absolute calibration on the simulator, run by a host over the link: from a deliberately
// wrong factory calibration it recovers the simulated receivers' parameters, and the saved
// calibration measures fixed scenes at their true brightness temperature.
#include "calib/absolute_calibration.h"
#include "devices/sensors.h"
#include "tests/abscal/procedure_test_support.h"
#include <cstdio>

namespace {

using abscaltest::Instrument;
using abscaltest::K6Command;
using abscaltest::ProcedureTest;

class TruthRecoveryTest : public ProcedureTest {
  protected:
    void CheckRecovered(double tsysTolerance, double gainTolerance, double tnTolerance,
                        double alphaTolerance) {
        CheckParameters(tsysTolerance, gainTolerance, tnTolerance, alphaTolerance);
        CheckScenes();
    }
    void CheckParameters(double tsysTolerance, double gainTolerance, double tnTolerance,
                         double alphaTolerance) {
        ASSERT_TRUE(host->saw("Calibration saved!"));
        ASSERT_EQ(LoadCalibration(), CALIBRATION_FOUND) << "the saved file loads";
        for (int s = 0; s < MAX_CHANNELS; ++s) {
            if (s % 7 >= Channels(s / 7 + 1)) continue;
            EXPECT_NEAR(Calibration.Tsys[s], True(s, "Tsys"), tsysTolerance) << "slot " << s;
            EXPECT_NEAR(Calibration.Gain[s] / True(s, "Gain"), 1.0, gainTolerance) << "slot " << s;
            EXPECT_NEAR(Calibration.Tn[s] / True(s, "Tn"), 1.0, tnTolerance) << "slot " << s;
            EXPECT_NEAR(Calibration.Alpha[s], True(s, "Alpha"), alphaTolerance) << "slot " << s;
        }
    }
    void CheckScenes() {
        for (double scene : {80.0, 250.0}) {
            float tb[MAX_CHANNELS];
            MeasureScene(scene, 10, tb);
            for (int s = 0; s < MAX_CHANNELS; ++s) {
                if (s % 7 < Channels(s / 7 + 1)) {
                    EXPECT_NEAR(tb[s], scene, 0.2) << "scene " << scene << " slot " << s;
                }
            }
        }
    }
};

// Tolerances from the radiometer noise: one integration's noise is about 0.09 K per channel
// (measured by the integration bench; T / sqrt(B tau) per conversion with B = 230 MHz, tau =
// 1 ms, a few hundred conversions), so a phase mean of N = 10 integrations carries sigma =
// 0.03 K. The two-point fit turns that into sigma(Tsys) = (TC + Tsys) / (TH - TC) x
// sqrt(sH^2 + (sC (TH + Tsys) / (TC + Tsys))^2), about 0.13 K for Tsys near 500 K; the chosen
// row is one repetition, so that is the error of the result. The limits are about 4.5 sigma:
// 0.6 K for Tsys, 1e-3 for the relative Gain (sigma 2e-4) and 2e-3 for the relative Tn.
TEST_F(TruthRecoveryTest, LinearTotalPowerType) {
    Instrument i;
    i.type = 6;
    Build(i, K6Command(i));
    Run();
    CheckRecovered(0.6, 1e-3, 2e-3, 0.0);
}

// The non-linearity fit: true Alpha below 1. The exponent's bisection resolves 0.15 / 2^11;
// its noise is that of the Tsys slope it rests on, and Tsys through the exponent amplifies
// the voltage noise, hence the wider Tsys limit.
TEST_F(TruthRecoveryTest, NonLinearityFitType) {
    Instrument i;
    i.type = 8;
    i.scenario = R"({"receivers": {"1": {"Alpha": [0.985, 0.992, 1, 1, 1, 1, 1]}}})";
    Build(i, K6Command(i));
    Run();
    CheckRecovered(1.0, 2e-3, 3e-3, 5e-4);
}

// Dicke switching: the coupling Alpha is small (the load's plausible range is -0.1..0.1).
TEST_F(TruthRecoveryTest, DickeType) {
    Instrument i;
    i.type = 9; // two receiver-1 channels and one of receiver 2
    i.dicke = true;
    i.n = 50; // three repetitions
    i.scenario = R"({"receivers": {"1": {"Alpha": [0.03, 0.02, 0, 0, 0, 0, 0]},
                                   "2": {"Alpha": [0.025, 0, 0, 0, 0, 0, 0]}}})";
    Build(i, K6Command(i));
    Run();
    // N = 50: the noise limits of N = 10 hold with room.
    CheckParameters(0.6, 1e-3, 2e-3, 5e-4);

    // The details file holds the last repetition only; receiver 2's lines are numbered from 7.
    const std::string details = qrv->readFile("QRV/QRVDATA/ABSCAL.TXT");
    EXPECT_EQ(details.rfind("Absolute Calibration Details:\r\n\r\n", 0), 0u);
    EXPECT_EQ(details.find("Absolute Calibration Details:", 1), std::string::npos);
    char tsys[32];
    std::snprintf(tsys, sizeof tsys, "Tsys=%6.1f,", double(AbsCal.Rows[2].Tsys[0]));
    EXPECT_NE(details.find("Channel 1:"), std::string::npos);
    EXPECT_NE(details.find(tsys), std::string::npos) << details;
    EXPECT_NE(details.find("Channel 2:"), std::string::npos);
    EXPECT_NE(details.find("Channel 7:"), std::string::npos);
    EXPECT_EQ(details.find("Channel 8:"), std::string::npos);

    // The reference offset is stored as the calibration computes it: the physical temperature
    // of the Dicke-switched signal less the Rayleigh-Jeans receiver temperature. The
    // measurement adds DelT to the physical receiver temperature, so this arithmetic leaves a
    // bias of about a kelvin in the brightness temperatures.
    const float recT[2] = {ReadReceiverTemp1(), ReadReceiverTemp2()};
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        const int r = s / 7 + 1, c = s % 7;
        if (c >= Channels(r)) continue;
        const int compact = r == 1 ? c : Channels(1) + c;
        const double tref = recT[r - 1] + True(s, "dicke_offset");
        const double th = ToRayleighJeansTemp(r, c, AbsCalParams.HotLoadTemp);
        const double part = ToPhysicalTemp(
            r, c,
            float(tref - (tref - th) * True(s, "Alpha") - ToRayleighJeansTemp(r, c, recT[r - 1])));
        EXPECT_NEAR(Calibration.DelT[compact], part, 0.15) << "slot " << s;
        Calibration.DelT[compact] = float(True(s, "dicke_offset"));
    }
    // With the simulated reference offset the recovered parameters measure the true scene.
    CheckScenes();
}

} // namespace
