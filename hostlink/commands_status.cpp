// The instrument status and configuration summary (B2), sent as a segmented message.
#include "acq/calibration.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/command_handlers.h"
#include "hostlink/hardware_config_wire.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"
#include <cstring>

namespace {

// The limited count goes out first, so it matches the entries that follow; a negative count leaves
// a single 0 byte.
void PutFrequencies(uint8_t* out, int32_t* position, int32_t count, const float* frequencies) {
    if (count < 0) count = 0;
    if (count > CHANNELS_PER_RECEIVER) count = CHANNELS_PER_RECEIVER;
    PutUint8(out, position, count);
    for (int32_t c = 0; c < count; ++c)
        PutScaled(out, position, frequencies[c], 100);
}

} // namespace

// Fields carry no tags, so their order is the format. Optional ones shift everything behind them,
// and a change here must be matched by the host's decoder.
void CommandB2() {
    uint8_t* out = HostLink.LongBuffer;
    int32_t p = 0;
    const bool motorDrive = HwConfig.IrrMotorDrive != 0;
    PutUint8(out, &p, State.RadiometerType);
    PutUint8(out, &p, State.CalibrationFileStatus);
    PutUint8(out, &p, HwConfig.SecondIrr);
    PutUint8(out, &p, HwConfig.IrrMotorDrive);
    if (HwConfig.IrrMotorDrive == 1) PutUint8(out, &p, Mdf.IrrMirrorEnabled);
    // Four constant zero bytes that hold their place in the layout.
    PutInt32(out, &p, 0);
    PutUint8(out, &p, State.ClockResponding);
    // Bit 0 stands for receiver 1, bit 1 for receiver 2; both fitted gives 3.
    PutUint8(out, &p, (State.ChannelCountRx1 > 0 ? 1 : 0) | (State.ChannelCountRx2 > 0 ? 2 : 0));
    PutInt32(out, &p, State.CurrentTime);
    // The length counts the terminator: "ABC" sends 4, three characters and a 0. The bound ends
    // the scan inside the array even if no terminator is found.
    const int32_t nameLength =
        static_cast<int32_t>(strnlen(State.RadiometerName, sizeof State.RadiometerName - 1)) + 1;
    PutUint8(out, &p, nameLength);
    PutBytes(out, &p, State.RadiometerName, nameLength - 1);
    PutUint8(out, &p, 0);
    // The 0.001 adds 0.1 after scaling, enough to lift a product that float rounding left just
    // under a whole number, yet too little to reach the next one.
    PutScaled(out, &p, PROGRAM_VERSION + 0.001f, 100);
    PutUint8(out, &p, PROGRAM_BUILD);
    PutUint8(out, &p, State.GpsPresent);
    // The position follows only when the byte just sent is 1.
    if (State.GpsPresent == 1) {
        PutFloat(out, &p, Gps.Longitude);
        PutFloat(out, &p, Gps.Latitude);
    }
    PutUint8(out, &p, 1); // the acquisition board always counts as responding
    PutUint8(out, &p, State.ElevationOk);
    // Two flags in one byte: a second IRR adds 2, an installed IRR adds 1, so both give 3.
    PutUint8(out, &p, 2 * HwConfig.SecondIrr + State.IrrInstalled);
    PutUint8(out, &p, State.AzimuthPresent);
    if (Radiometer.SecondMirrorAxis) PutUint8(out, &p, State.ExtAxisOk);
    if (motorDrive) PutUint8(out, &p, State.IrrOk);
    PutUint8(out, &p, State.WeatherStationPresent);
    PutScaled(out, &p, Sensors.ReceiverTemp1, 100);
    PutScaled(out, &p, Sensors.ReceiverTemp2, 100);
    PutScaled(out, &p, Sensors.TargetSensorTemp, 100);
    PutUint8(out, &p, HwConfig.SecondAmbientSensor);
    if (HwConfig.SecondAmbientSensor) PutScaled(out, &p, Sensors.TargetSensorTemp2, 100);
    PutScaled(out, &p, Sensors.ReceiverTempDrift1, 1000);
    PutScaled(out, &p, Sensors.ReceiverTempDrift2, 1000);
    PutInt32(out, &p, static_cast<int32_t>(State.StatusWord));
    PutScaled(out, &p, Sensors.AirTemperature, 100);
    PutScaled(out, &p, Sensors.MetPressure, 50);
    PutScaled(out, &p, Sensors.RelativeHumidity, 100);
    PutScaled(out, &p, Sensors.WindSpeed, 100);
    PutScaled(out, &p, Sensors.WindDirection, 100);
    PutInt32(out, &p, FreeDiskKB());
    // One field serves both mirror layouts: with a second axis it holds the angle of the axis that
    // H1 moves there, otherwise the elevation.
    PutScaled(out, &p,
              Radiometer.SecondMirrorAxis ? Positioner.CurrentExtAngle
                                          : Positioner.CurrentElevation,
              100);
    PutScaled(out, &p, Positioner.CurrentIrrAngle, 100);
    // Factor 50 matches O1, which reads an azimuth as int16 / 50: 360 degrees give 18000, while a
    // factor of 100 would give 36000, beyond int16.
    PutScaled(out, &p, Azimuth.CurrentAzimuth, 50);
    PutHardwareConfigBytes(out, &p);
    // A fixed number of offsets without a count, whatever channels are fitted.
    for (int i = 0; i < CHANNELS_PER_RECEIVER; ++i)
        PutScaled(out, &p, Calibration.FrequencyOffset[i], 1000);
    PutFrequencies(out, &p, State.ChannelCountRx1, State.Receiver1Frequencies);
    PutFrequencies(out, &p, State.ChannelCountRx2, State.Receiver2Frequencies);
    // Held to 0..2 before it is sent, so that the count byte agrees with the wavelengths after it.
    const int32_t irrCount = State.IrrCount < 0 ? 0 : State.IrrCount > 2 ? 2 : State.IrrCount;
    PutUint8(out, &p, irrCount);
    for (int32_t i = 0; i < irrCount; ++i)
        PutScaled(out, &p, State.IrrWavelengths[i], 100);
    SendSegmented(p);
    // Each status request also withdraws the noise-diode requests set by C7 and C8; the reference
    // capture flags they raised are left alone.
    Monitor.NoiseRequest1 = 0;
    Monitor.NoiseRequest2 = 0;
}
