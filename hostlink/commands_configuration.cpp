// Configuration commands: azimuth positioner in use (D1), reloading the configuration files
// (D5, D6), reading and writing the hardware configuration (D7, DA).
#include "acq/calibration.h"
#include "core/config/config_files.h"
#include "core/state.h"
#include "hostlink/command_handlers.h"
#include "hostlink/hardware_config_wire.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

void CommandD1() {
    if (HostLink.CommandLength < 3) return;
    State.AzimuthPresent = HostLink.CommandBuffer[2];
}

void CommandD5() {
    State.SensorCalibrationFound = ReadSensorScaling();
}

void CommandD6() {
    ReadHardwareConfig();
    ReadFrequencyOffsets();
    ReadDelTFile();
    State.RadiometerType = ReadRadiometerId();
    State.CalibrationFileStatus = LoadCalibration();
    State.SensorCalibrationFound = ReadSensorScaling();
}

// The 22 configuration bytes, then receiver 2's seven frequency offsets in MHz.
void CommandD7() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutHardwareConfigBytes(out, &p);
    for (float offset : Calibration.FrequencyOffset)
        PutInt16(out, &p, int32_t(double(offset) * 1000.0 + 0.1));
    SendFrame(out, p, 0);
}

// Applied only with all 22 bytes.
void CommandDA() {
    if (HostLink.CommandLength < 2 + HARDWARE_CONFIG_BYTES) return;
    TakeHardwareConfigBytes(HostLink.CommandBuffer + 2);
    WriteHardwareConfig();
}
