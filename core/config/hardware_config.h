// The optional hardware of this instrument: one field per line of QRV.CFG, in file order.
#pragma once

#include <cstdint>

// These initial values matter after start-up too: the reader leaves a field unchanged when the
// file ends before its line.
struct HardwareConfig {
    int32_t InclinationSensor = 1;
    int32_t RainSensorReadout = 0;
    int32_t HumiditySensorType = 0;
    int32_t NoiseSwitchingRec1 = 0;
    int32_t NoiseSwitchingRec2 = 0;
    int32_t ElevationEncoder = 0;
    int32_t IrrInterface = 0;
    int32_t SecondAmbientSensor = 0;
    int32_t VerifyLca = 0;
    int32_t GpsType = 0;
    int32_t DickeSwitching = 0;
    // Milliseconds, 10 to 90. The file holds tens, so 40 is stored as 4.
    int32_t SwitchDelayMs = 40;
    int32_t SecondIrr = 0;
    int32_t InverseNoiseBias = 0;
    int32_t Receiver1TempReadout = 0;
    int32_t Receiver2TempReadout = 0;
    int32_t IrrMotorDrive = 0;
    // Percent, stored in tens as well; a line starting with 9 gives 90, above the maximum of 89,
    // and falls back to 30.
    int32_t OverheadPercent = 30;
    int32_t FilterDepth = 1;
    int32_t CommLineDetection = 0;
    int32_t PcVersion = 0;
    int32_t ElevStepperResolution = 0;
};

extern HardwareConfig HwConfig;
