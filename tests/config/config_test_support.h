// Helpers of the configuration file tests: a temporary installation root with the program
// state at power-up, and the hardware configuration compared field by field.
#pragma once

#include "core/config/hardware_config.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <string>

namespace configtest {

// The fields of QRV.CFG's lines 1..23 in file order; line 20 has none.
inline int32_t HardwareConfig::*const LINE_FIELD[23] = {
    &HardwareConfig::InclinationSensor,
    &HardwareConfig::RainSensorReadout,
    &HardwareConfig::HumiditySensorType,
    &HardwareConfig::NoiseSwitchingRec1,
    &HardwareConfig::NoiseSwitchingRec2,
    &HardwareConfig::ElevationEncoder,
    &HardwareConfig::IrrInterface,
    &HardwareConfig::SecondAmbientSensor,
    &HardwareConfig::VerifyLca,
    &HardwareConfig::GpsType,
    &HardwareConfig::DickeSwitching,
    &HardwareConfig::SwitchDelayMs,
    &HardwareConfig::SecondIrr,
    &HardwareConfig::InverseNoiseBias,
    &HardwareConfig::Receiver1TempReadout,
    &HardwareConfig::Receiver2TempReadout,
    &HardwareConfig::IrrMotorDrive,
    &HardwareConfig::OverheadPercent,
    &HardwareConfig::FilterDepth,
    nullptr,
    &HardwareConfig::CommLineDetection,
    &HardwareConfig::PcVersion,
    &HardwareConfig::ElevStepperResolution,
};

inline void ExpectSameConfig(const HardwareConfig& expected, const HardwareConfig& actual) {
    for (int i = 0; i < 23; ++i) {
        if (!LINE_FIELD[i]) continue;
        EXPECT_EQ(expected.*LINE_FIELD[i], actual.*LINE_FIELD[i]) << "line " << i + 1;
    }
}

class ConfigFileTest : public ::testing::Test {
  protected:
    test::SimInstrument sim;
};

} // namespace configtest
