// A type-3 installation with a stored calibration, and sky tipping voltages made from a known
// receiver and the simulated atmosphere, so that the fit can be checked against the truth.
#pragma once

#include "acq/calibration.h"
#include "calib/calibration_procedures.h"
#include "calib/sky_tip_run.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "sim/atmosphere.h"
#include "tests/support/calibration_files.h"
#include "tests/support/sim_instrument.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace skytiptest {

// The receivers' truth behind the synthetic voltages.
struct Truth {
    double Gain[14], Tsys[14], Alpha[14], Tn[14];
};

inline Truth DefaultTruth() {
    Truth t{};
    for (int s = 0; s < 14; ++s) {
        t.Gain[s] = 0.0039 - 0.0001 * (s % 7);
        t.Tsys[s] = 480.0 + 10.0 * (s % 7);
        t.Alpha[s] = 1.0;
        t.Tn[s] = 280.0 + 5.0 * (s % 7);
    }
    return t;
}

class SkyTipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        State.RadiometerType = 3;
        ApplyRadiometerType();
        sim.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(caltest::ClbFile::Plausible(7, 7)));
        for (int s = 0; s < 14; ++s)
            Calibration.ChannelCalibrated[s] = 1;
        atmosphere.cosmicBackground = 2.7;
        RunControl.SkyTipBand1Enabled = 1;
        const float angles[] = {19.47f, 23.58f, 30.0f, 41.81f, 90.0f};
        Mdf.SkyTipAngleCount = 5;
        for (int i = 0; i < 5; ++i)
            Mdf.SkyTipAngles[i] = angles[i];
        Mdf.MASkyTipChiThresh = 1;
        Mdf.MASkyTipCorrThresh = 1;
        Mdf.MAChiThresh[0] = Mdf.MAChiThresh[1] = 5.0f;
        Mdf.MACorrThresh[0] = Mdf.MACorrThresh[1] = 0.9995f;
        UseTmrOfAtmosphere();
    }

    // The mean radiating temperature model gives the atmosphere's own value (RJ) at every
    // receiver-1 frequency.
    void UseTmrOfAtmosphere() {
        Mdf.FAnzTmr = 7;
        Mdf.AngAnzTmr = 1;
        Mdf.RetTypeTmr = 0;
        for (int c = 0; c < 7; ++c) {
            const double f = State.Receiver1Frequencies[c];
            Mdf.FTmr[c] = float(f);
            Mdf.OffsetTmr[c] = float(
                sim::RayleighJeans(sim::PlanckFactor(f), atmosphere.meanRadiatingTemperature));
            for (int l = 0; l < 3; ++l)
                Mdf.SensorLTmr[l][c] = 0.0f;
        }
    }

    double Rj(int s, double t) { return sim::RayleighJeans(Radiometer.PlanckFactor[s], t); }
    double Volts(int s, double rj, double noise = 0.0) {
        return truth.Gain[s] * std::pow(rj + truth.Tsys[s] + noise, truth.Alpha[s]);
    }
    double Frequency(int s) {
        return s < 7 ? State.Receiver1Frequencies[s] : State.Receiver2Frequencies[s - 7];
    }
    double Sky(int s, double elevation, const sim::Atmosphere& a) {
        return Rj(s, sim::SkyBrightness(a, Frequency(s), elevation));
    }

    // The measurement of a run over receiver 1's channels; `weather(p)` gives the atmosphere
    // at position p (a sky that changes while the mirror moves).
    template <typename W> void Measure(W weather) {
        SkyTip.TakingPart[0] = 1;
        SkyTip.TakingPart[1] = 0;
        BeginSkyTipRun();
        const int A = SkyTip.AngleCount;
        SkyTip.HotLoadTemp = float(hotLoad);
        for (int s = 0; s < 7; ++s) {
            for (int p = 0; p < A; ++p)
                SkyTip.SkyTipVoltages[s][p] =
                    float(Volts(s, Sky(s, Mdf.SkyTipAngles[A - 1 - p], weather(p))));
            SkyTip.SkyTipVoltages[s][A] = float(Volts(s, Rj(s, hotLoad)));
            SkyTip.ZenithNoiseVolts[s] = float(Volts(s, Sky(s, 90.0, weather(0)), truth.Tn[s]));
            SkyTip.AmbientNoiseVolts[s] = float(Volts(s, Rj(s, hotLoad), truth.Tn[s]));
            SkyTip.Tmr[s] = ComputeTmr(float(Frequency(s)));
        }
    }
    void MeasureClearSky() {
        Measure([&](int) { return atmosphere; });
    }

    // The set in memory as an older calibration left it: Tn 3 % low, Gain and Tsys off.
    void OlderCalibration() {
        for (int s = 0; s < 14; ++s) {
            Calibration.Gain[s] = float(truth.Gain[s] * 0.98);
            Calibration.Tsys[s] = float(truth.Tsys[s] + 8.0);
            Calibration.Alpha[s] = float(truth.Alpha[s]);
            Calibration.Tn[s] = float(truth.Tn[s] / 1.03);
        }
    }

    caltest::ClbFile Stored() {
        caltest::ClbFile f;
        EXPECT_TRUE(caltest::ParseClb(sim.readFile("QRV/ABSCAL.CLB"), &f));
        return f;
    }

    test::SimInstrument sim;
    sim::Atmosphere atmosphere;
    Truth truth = DefaultTruth();
    double hotLoad = 293.15;
};

} // namespace skytiptest
