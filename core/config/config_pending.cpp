// The least readers start-up needs until the configuration files are read in full: whether
// RAD.ID and QRV.CFG exist and RAD.ID's number.
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include <cstdio>
#include <cstring>

HardwareConfig HwConfig;
RadiometerTypeProperties Radiometer;

// A return of 0 means the file opened but did not start with a digit; -1 is kept for a failed
// open.
int32_t ReadRadiometerId() {
    std::FILE* f = FileOpen("C:\\QRV\\RAD.ID", "rb");
    if (!f) return -1;
    char text[3] = {};
    size_t n = std::fread(text, 1, 2, f);
    FileClose(f);
    int32_t value = 0;
    // Stops at the first non-digit or after two bytes: "12\r\n" gives 12, "3\r" gives 3.
    for (size_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

void ReadRadiometerName() {}

// The file is opened only to see that it exists; HwConfig keeps its values on both returns.
int32_t ReadHardwareConfig() {
    std::FILE* f = FileOpen("C:\\QRV\\QRV.CFG", "rb");
    if (!f) return 0;
    FileClose(f);
    return 1;
}

int32_t WriteHardwareConfig() { return 0; }
void ReadIrrWavelengths() {}
int32_t ReadSensorScaling() { return 0; }
int32_t WriteSensorScaling() { return 0; }

void ApplyRadiometerType() {}
// Zero counts as positive, so the result is never 0.
float SignOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }
int32_t SignOfInt(int32_t n) { return n < 0 ? -1 : 1; }
