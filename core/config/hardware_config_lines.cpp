#include "core/config/hardware_config_lines.h"

using HC = HardwareConfig;
using CC = ConfigComment;

// clang-format off
const ConfigLine CONFIG_LINES[CONFIG_LINE_COUNT] = {
    {&HC::InclinationSensor, 0, 1, 0, false, CC::Text,
     "0=no inclination sensors installed, 1=inclination sensor installed"},
    // Accepts 0..3: a non-digit gives a negative number, which must fall back as well.
    {&HC::RainSensorReadout, 0, 3, 0, false, CC::Text,
     "0=rain sensor readout: 0=shutter module, 1=direct readout (analog), 2=direct readout "
     "(digital),3=Vaisala sensor"},
    {&HC::HumiditySensorType, 0, 1, 0, false, CC::Text,
     "0=capacitive humidity sensor, 1=humidity sensor with voltage output"},
    {&HC::NoiseSwitchingRec1, 0, 1, 0, false, CC::Text,
     "0=receiver 1 noise switching off, 1= receiver 1 noise switching on"},
    {&HC::NoiseSwitchingRec2, 0, 1, 0, false, CC::Text,
     "0=receiver 2 noise switching off, 1= receiver 2 noise switching on"},
    {&HC::ElevationEncoder, 0, 1, 0, false, CC::Text,
     "0=no elevation encoder, 1=elevation encoder installed"},
    {&HC::IrrInterface, 0, 1, 0, false, CC::Text,
     "0=no IRR-interface, 1=IRR-interface installed"},
    {&HC::SecondAmbientSensor, 0, 1, 0, false, CC::Text,
     "0=no second amb. temp. sensor, 1=second amb. target temp. sensor installed"},
    {&HC::VerifyLca, 0, 2, 0, false, CC::Text,
     "0=no VERIFY LCA, 1=VERIFY LCA (version 1), 2=VERIFY LCA (version 2)"},
    {&HC::GpsType, 0, 2, 0, false, CC::Text,
     "0=old GPS clock, 1=GPS NaviLock 222MP, 2=GPS NaviLock 422MP"},
    {&HC::DickeSwitching, 0, 1, 0, false, CC::Text,
     "0=no Dicke switches, 1=full Dicke Switching"},
    {&HC::SwitchDelayMs, 10, 90, 40, true, CC::SwitchDelay, nullptr},
    {&HC::SecondIrr, 0, 1, 0, false, CC::Text,
     "0=no second IRR, 1=second IR installed"},
    {&HC::InverseNoiseBias, 0, 1, 0, false, CC::Text,
     "0=no inverse noise diode biasing, 1=inverse noise diode biasing activated"},
    {&HC::Receiver1TempReadout, 0, 1, 0, false, CC::Text,
     "0=receiver 1 temp. readout via aquisition board, 1=receiver 1 temp. readout via "
     "video/ADC unit"},
    {&HC::Receiver2TempReadout, 0, 1, 0, false, CC::Text,
     "0=receiver 2 temp. readout via aquisition board, 1=receiver 2 temp. readout via "
     "video/ADC unit"},
    {&HC::IrrMotorDrive, 0, 1, 0, false, CC::Text,
     "0=no motor drive for IRRs, 1=motor drive for IRRs installed"},
    {&HC::OverheadPercent, 1, 89, 30, true, CC::Overhead, nullptr},
    {&HC::FilterDepth, 1, 5, 1, false, CC::FilterDepth, nullptr},
    {nullptr, 0, 0, 0, false, CC::Dummy, nullptr},
    {&HC::CommLineDetection, 0, 2, 0, false, CC::Text,
     "Communication line detection: 0=auto detect, 1=enforce 6 lines, 2=enforce 2 lines"},
    {&HC::PcVersion, 0, 1, 0, false, CC::Text,
     "PC version: 0=ARCOM PC104, 1=VDX104-MAN"},
    // The degree signs are the single byte 0xB0.
    {&HC::ElevStepperResolution, 0, 1, 0, false, CC::Text,
     "Elev. stepper resolution: 0=0.6\xB0, 1=0.15\xB0"},
};
// clang-format on
