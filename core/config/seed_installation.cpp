/*
 * Creates a demo installation for a given radiometer type. SeedInstallation writes the three text
 * files itself, then lets the regular writers produce QRV.CFG and SENSOR.SCL. Those take no
 * arguments, so the demo records are swapped into HwConfig and SensorScale for the calls. The
 * result is 1 only when every file was written.
 */
#include "core/config/seed_installation.h"
#include "core/config/config_files.h"
#include "core/config/config_paths.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type_table.h"
#include "core/config/sensor_scaling.h"
#include "core/platform/platform.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* DEMO_STATION_NAME = "QRV demo station";
// The line end is needed: ReadIrrWavelengths takes a number only when it meets CR or LF.
constexpr const char* DEMO_IRR_WAVELENGTHS = "10.5\r\n";

int WriteTextFile(const char* path, const char* text) {
    std::FILE* f = FileOpen(path, "w+b");
    if (!f) return 0;
    const size_t length = std::strlen(text);
    const bool written = std::fwrite(text, 1, length, f) == length;
    // Closed even after a short write, so the file handle is released either way.
    const bool closed = FileClose(f) == 0;
    return written && closed ? 1 : 0;
}

// The hardware the simulated instrument has.
HardwareConfig DemoHardware(int radiometerType) {
    HardwareConfig hw;
    // Numbers without a table row, 0 and 19 to 99, keep noise switching off.
    if (const RadiometerTypeRow* row = FindRadiometerTypeRow(radiometerType)) {
        hw.NoiseSwitchingRec1 = row->HasNoiseDiode[0];
        hw.NoiseSwitchingRec2 = row->HasNoiseDiode[1];
    }
    hw.ElevationEncoder = 1;
    hw.IrrInterface = 1;
    hw.GpsType = 2;
    hw.CommLineDetection = 0;
    hw.PcVersion = 0;
    return hw;
}

SensorScaling DemoSensorScaling() {
    SensorScaling scaling;
    for (int k = 0; k < SENSOR_SCALING_BLOCKS; ++k)
        scaling.Flags[k] = 1;
    return scaling;
}

} // namespace

int SeedInstallation(int radiometerType, bool force) {
    // RAD.ID is read back from its first two characters, so 99 is the largest number that
    // survives.
    if (radiometerType < 0 || radiometerType > 99) return 0;
    // Either file counts as an existing installation, which only force overwrites.
    if (!force && (FileExists(RAD_ID_PATH) || FileExists(QRV_CFG_PATH))) return 0;
    MakeDirectory(INSTALL_DIR);

    char id[8];
    std::snprintf(id, sizeof id, "%d\r\n", radiometerType);
    int ok = WriteTextFile(RAD_ID_PATH, id);
    // The call runs even when ok is already 0, so one failed file does not keep the others from
    // being written.
    ok &= WriteTextFile(RAD_NAM_PATH, DEMO_STATION_NAME);
    ok &= WriteTextFile(WAVELEN_IRR_PATH, DEMO_IRR_WAVELENGTHS);

    // The writers work on the program's records; those are put back afterwards.
    const HardwareConfig savedHardware = HwConfig;
    const SensorScaling savedScaling = SensorScale;
    HwConfig = DemoHardware(radiometerType);
    SensorScale = DemoSensorScaling();
    ok &= WriteHardwareConfig();
    ok &= WriteSensorScaling();
    // Reached after failed writes too, as nothing returns between the swap and this point.
    HwConfig = savedHardware;
    SensorScale = savedScaling;
    return ok;
}
