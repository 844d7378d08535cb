// A whole simulated instrument for the absolute calibration: a demo installation of a
// radiometer type with a deliberately wrong factory calibration, the liquid-nitrogen target
// placed, and an operator host on the link.
#pragma once

#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/seed_installation.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "tests/abscal/operator_host.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace abscaltest {

struct Instrument {
    int type = 6;
    bool dicke = false;
    int32_t n = 10;
    uint8_t coldSide = 0;
    // Scenario JSON merged over the defaults and the settings below.
    std::string scenario = "{}";
};

inline test::Bytes K6Command(const Instrument& i, bool rx1 = true, bool rx2 = true) {
    test::Bytes p{'K', '6', i.coldSide};
    for (int b = 0; b < 4; ++b)
        p.push_back(uint8_t(uint32_t(i.n) >> (8 * b)));
    p.push_back(rx1 ? 1 : 0);
    p.push_back(rx2 ? 1 : 0);
    // Manual-target types: the hot load from the air temperature sensor.
    if (i.type == 4 || i.type == 11 || i.type == 12 || i.type == 13) p.push_back(1);
    p.push_back(0); // the pressure sensor's pressure
    return p;
}

class ProcedureTest : public ::testing::Test {
  protected:
    // Builds the instrument; the calibration starts once the program runs (Run).
    void Build(const Instrument& i, const test::Bytes& k6) {
        instrument = i;
        host.reset();
        peer.reset();
        qrv.reset();
        qrv = std::make_unique<test::SimInstrument>(
            R"({"radiometer": {"type": )" + std::to_string(i.type) + R"(, "dicke": )" +
            (i.dicke ? "1" : "0") + R"(}, "targets": {"cold": 1, "cold_side": )" +
            (i.coldSide ? "1" : "0") +
            R"(}, "receivers": {"1": {"gain_drift_per_hour": 0}, "2": {"gain_drift_per_hour": 0}}})");
        qrv->world().scenario.loadText(i.scenario);
        ASSERT_EQ(SeedInstallation(i.type, true), 1);
        if (i.dicke) {
            ReadHardwareConfig();
            HwConfig.DickeSwitching = 1;
            ASSERT_EQ(WriteHardwareConfig(), 1);
        }
        float gain[MAX_CHANNELS], tsys[MAX_CHANNELS], alpha[MAX_CHANNELS], tn[MAX_CHANNELS];
        for (int s = 0; s < MAX_CHANNELS; ++s) {
            gain[s] = float(True(s, "Gain")) * 1.05f;
            tsys[s] = float(True(s, "Tsys")) + 30.0f;
            alpha[s] = i.dicke ? 0.0f : float(True(s, "Alpha"));
            tn[s] = float(True(s, "Tn")) * 1.1f;
        }
        ASSERT_EQ(WriteFactoryCalibration(i.type, gain, tsys, alpha, tn, 800000000), 1);
        ResetProgramState();
        peer = std::make_unique<test::HostLinkPeer>(qrv->world(), test::Cable::SixWire);
        host = std::make_unique<OperatorHost>(*qrv, *peer, k6);
    }
    void Run() { ASSERT_EQ(qrv->runMain(), EXIT_BY_KEY); }

    double True(int s, const char* name) {
        return qrv->world().scenario.number("receivers." + std::to_string(s / 7 + 1) + "." + name +
                                            "." + std::to_string(s % 7));
    }
    int32_t Channels(int r) const { return r == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2; }

    // Mean brightness temperatures of `count` integrations of a fixed scene.
    void MeasureScene(double kelvin, int count, float* tb) {
        qrv->world().scenario.put("scene.fixed_temperature", kelvin);
        for (int s = 0; s < MAX_CHANNELS; ++s)
            tb[s] = 0.0f;
        for (int k = 0; k < count; ++k) {
            float t1[7] = {}, t2[7] = {};
            IntegrateMeasurement(t1, t2, 0);
            for (int c = 0; c < 7; ++c) {
                tb[c] += t1[c] / float(count);
                tb[7 + c] += t2[c] / float(count);
            }
        }
    }

    Instrument instrument;
    std::unique_ptr<test::SimInstrument> qrv;
    std::unique_ptr<test::HostLinkPeer> peer;
    std::unique_ptr<OperatorHost> host;
};

} // namespace abscaltest
