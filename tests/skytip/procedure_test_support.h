// A simulated type-3 instrument with the board up, the mirror referenced, a calibration in
// memory and on disk that matches the simulated receivers (unless a test makes it wrong), and a
// measurement definition with the calibrations' settings, so that the procedures run against
// the simulated sky.
#pragma once

#include "acq/calibration.h"
#include "calib/calibration_procedures.h"
#include "calib/sky_tip_run.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "sim/acq_board_lines.h"
#include "sim/atmosphere.h"
#include "tests/integration/integration_test_support.h"
#include "tests/positioner/positioner_support.h"
#include "tests/support/calibration_files.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace proctest {

// A clear sky with noise and without gain drift, the cosmic background as the fit takes it,
// and receiver 1 seeing it through the beams of a type-3 antenna. `receiverExtra` and
// `sceneExtra` add fields to receiver 1 and to the scene.
inline std::string ClearSky(const std::string& receiverExtra = "",
                            const std::string& sceneExtra = "") {
    return R"({"receivers": {"1": {"gain_drift_per_hour": 0,
                                   "beam_width_deg": [4.3, 4.1, 4.0, 3.7, 3.6, 3.4, 3.0])" +
           receiverExtra + R"(},
                             "2": {"gain_drift_per_hour": 0}},
               "scene": {"cosmic_background": 2.7)" +
           sceneExtra + "}}";
}

// Sits on the board port in front of the board model and watches the conversions: where the
// mirror stood for each of them, and, when asked, a host stop (OperatingMode 0) as the first
// conversion at a chosen elevation starts, as a stop command served inside an integration does.
class MirrorWatch : public sim::PortDevice {
  public:
    explicit MirrorWatch(sim::World& world) : world_(world) {
        seen_ = world_.board().conversions();
        world_.bus.attach(sim::acq::PORT_V1, sim::acq::PORT_V1, this);
    }
    ~MirrorWatch() override {
        world_.bus.attach(sim::acq::PORT_V1, sim::acq::PORT_V1, &world_.board());
    }
    uint8_t read(uint16_t port) override { return world_.board().read(port); }
    void write(uint16_t port, uint8_t value) override {
        world_.board().write(port, value);
        if (world_.board().conversions() == seen_) return;
        seen_ = world_.board().conversions();
        if (!sawState) {
            sawState = true;
            modeDuring = State.OperatingMode;
            statusDuring = State.StatusWord;
            activityDuring = CalActivity;
        }
        const double e = world_.board().view().elevation;
        if (stops && std::fabs(e - stopAt) < 0.01) {
            State.OperatingMode = MODE_STANDBY;
            stops = false;
        }
        // A stay: many conversions at one elevation (an integration, not a read on the way).
        if (std::fabs(e - candidate_) > 0.01) {
            candidate_ = e;
            run_ = 0;
        }
        if (++run_ == STAY_CONVERSIONS && (path.empty() || std::fabs(path.back() - e) > 0.01))
            path.push_back(e);
    }
    // The elevations at which the mirror stayed for conversions, each once per stay.
    std::vector<double> path;
    bool stops = false;
    double stopAt = 0.0;
    // What the program showed at the first conversion.
    bool sawState = false;
    int32_t modeDuring = -1;
    uint32_t statusDuring = 0;
    CalibrationActivityState activityDuring;

  private:
    static constexpr int STAY_CONVERSIONS = 500;
    sim::World& world_;
    uint64_t seen_ = 0;
    double candidate_ = 1e9;
    int run_ = 0;
};

class ProcedureTest : public ::testing::Test {
  protected:
    explicit ProcedureTest(const std::string& scenario = ClearSky()) : sim(scenario) {}

    sim::World& world() { return sim.world(); }
    double True(int r, const char* name, int c) {
        return integrationtest::TrueParameter(world(), r, name, c);
    }
    double TrueElevation() { return postest::Live(world(), "mirror.elevation"); }

    void Start(int type = 3) {
        integrationtest::StartAcquisition(world(), type);
        postest::SetStepConstants();
        ASSERT_EQ(ReferenceElevation(), 1);
        State.ElevationOk = 1;
        State.OperatingMode = MODE_RUNNING;
        // The stored calibration the save reads.
        caltest::ClbFile f = caltest::ClbFile::Plausible(7, 7);
        f.Type = type;
        sim.writeFile("QRV/ABSCAL.CLB", caltest::ClbBytes(f));
        RunControl.SkyTipBand1Enabled = 1;
        const float angles[] = {19.2f, 23.4f, 30.0f, 42.0f, 90.0f};
        Mdf.SkyTipAngleCount = 5;
        for (int i = 0; i < 5; ++i)
            Mdf.SkyTipAngles[i] = angles[i];
        Mdf.MASkyTipChiThresh = 1;
        Mdf.MASkyTipCorrThresh = 1;
        Mdf.MAChiThresh[0] = Mdf.MAChiThresh[1] = 1.0f;
        Mdf.MACorrThresh[0] = Mdf.MACorrThresh[1] = 0.9995f;
        Mdf.RelCalIntTime = 10;
        UseTmrOfScene();
    }

    // The mean radiating temperature model gives the simulated atmosphere's value (in the
    // Rayleigh-Jeans form the fit uses) at the receivers' frequencies.
    void UseTmrOfScene() {
        const double tmr = world().scenario.number("scene.mean_radiating_temperature");
        Mdf.FAnzTmr = 7;
        Mdf.AngAnzTmr = 1;
        Mdf.RetTypeTmr = 0;
        for (int c = 0; c < 7; ++c) {
            const double f = State.Receiver1Frequencies[c];
            Mdf.FTmr[c] = float(f);
            Mdf.OffsetTmr[c] = float(sim::RayleighJeans(sim::PlanckFactor(f), tmr));
            for (int l = 0; l < 3; ++l)
                Mdf.SensorLTmr[l][c] = 0.0f;
        }
    }

    // The brightness temperature the instrument measures now at an elevation, against the
    // truth the simulated receivers see.
    void PointAt(float elevation) { MoveElevationAndIrr(elevation, 0); }
    sim::Atmosphere SceneAtmosphere() {
        sim::Atmosphere a;
        a.waterVapourKgM2 = world().scenario.number("scene.water_vapour_kg_m2");
        a.liquidWaterKgM2 = world().scenario.number("scene.liquid_water_kg_m2");
        a.meanRadiatingTemperature = world().scenario.number("scene.mean_radiating_temperature");
        a.cosmicBackground = world().scenario.number("scene.cosmic_background");
        return a;
    }

    test::SimInstrument sim;
};

} // namespace proctest
