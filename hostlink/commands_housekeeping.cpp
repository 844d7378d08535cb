// Host queries of the housekeeping sensors and inputs: DC, D2, D4, M2, M3.
#include "acq/board.h"
#include "acq/integration.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/housekeeping_report.h"
#include "hostlink/wire_values.h"

namespace {

// Used for all nine DC readings; the host cannot change it.
constexpr int DC_SAMPLES = 20;
constexpr int RECEIVER_TEMP_SAMPLES = 10;

// Shared by D2 and D4, so a change of order or factor here alters both replies. Pressure takes 50
// instead of 100 to fit its 16-bit field: 1013 hPa gives 50650, while a factor of 100 would give
// 101300.
void PutSensorValues(uint8_t* out, int32_t* p) {
    PutScaled(out, p, Sensors.TargetSensorTemp, 100);
    PutScaled(out, p, Sensors.ReceiverTemp1, 100);
    PutScaled(out, p, Sensors.ReceiverTemp2, 100);
    PutScaled(out, p, Sensors.AirTemperature, 100);
    PutScaled(out, p, Sensors.MetPressure, 50);
    PutScaled(out, p, Sensors.RelativeHumidity, 100);
}

// Must run before PutSensorValues, which only copies what Sensors holds.
void ReadSensorsAfresh() {
    ReadReceiverAndTargetTemps();
    ReadMeteoValues();
}

// The receiver number is 1-based. The count is capped to stay inside the receiver's row, and a
// count of zero or less writes nothing.
void PutMonitorVoltages(uint8_t* out, int32_t* p, int receiver, int count) {
    if (count > CHANNELS_PER_RECEIVER) count = CHANNELS_PER_RECEIVER;
    for (int c = 0; c < count; ++c)
        PutScaled(out, p, Integration.MonitorVoltages[receiver - 1][c], 10000);
}

} // namespace

void CommandDC() {
    // The reply carries no input numbers, so this order is the wire order, after the two receiver
    // temperature voltages.
    static constexpr int INPUTS[] = {8, 7, 4, 1, 5, 6, 3};
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutScaled(out, &p, ReadReceiverTempVolts(1, DC_SAMPLES), 10000);
    PutScaled(out, &p, ReadReceiverTempVolts(2, DC_SAMPLES), 10000);
    for (int input : INPUTS)
        PutScaled(out, &p, ReadHousekeepingVolts(input, DC_SAMPLES), 10000);
    SendFrame(out, p, 0);
}

void CommandD2() {
    ReadSensorsAfresh();
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    // No channel count is sent: the offset of the sensor values depends on both receivers' counts,
    // which the host has to know.
    PutMonitorVoltages(out, &p, 1, State.ChannelCountRx1);
    PutMonitorVoltages(out, &p, 2, State.ChannelCountRx2);
    PutSensorValues(out, &p);
    SendFrame(out, p, 0);
}

void CommandD4() {
    ReadSensorsAfresh();
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutSensorValues(out, &p);
    SendFrame(out, p, 0);
}

// Inputs 3 and 2 stand for the receiver temperature inputs, wherever these are read from; an
// input the board does not have reads as 0 V.
void CommandM3() {
    const int input = HostLink.CommandBuffer[2];
    // A requested count of 0 becomes 1. Inputs 3 and 2 ignore it and use RECEIVER_TEMP_SAMPLES.
    const int samples = HostLink.CommandBuffer[3] > 0 ? HostLink.CommandBuffer[3] : 1;
    float volts = 0.0f;
    if (input == 3)
        volts = ReadReceiverTempVolts(1, RECEIVER_TEMP_SAMPLES);
    else if (input == 2)
        volts = ReadReceiverTempVolts(2, RECEIVER_TEMP_SAMPLES);
    else
        volts = ReadHousekeepingVolts(input, samples);
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutFloat(out, &p, volts);
    SendFrame(out, p, 0);
}

void CommandM2() {
    uint8_t* out = HostLink.FrameBuffer;
    int32_t p = 0;
    PutInt32(out, &p, State.CurrentTime);
    PutHousekeepingReport(out, &p, 0);
    // Either angle fills the same field, so the layout does not depend on the mirror type.
    PutScaled(out, &p,
              Radiometer.SecondMirrorAxis ? Positioner.CurrentExtAngle
                                          : Positioner.CurrentElevation,
              100);
    PutScaled(out, &p, Positioner.CurrentIrrAngle, 100);
    // At a factor of 50, 360 degrees gives 18000.
    PutScaled(out, &p, Azimuth.CurrentAzimuth, 50);
    // This optional tail comes last, so the fields before it keep their places. The count byte
    // tells the host whether a second temperature follows.
    if (State.IrrInstalled) {
        PutUint8(out, &p, State.IrrCount);
        PutScaled(out, &p, ReadIrrTemp1(), 100);
        if (State.IrrCount > 1) PutScaled(out, &p, ReadIrrTemp2(), 100);
    }
    SendFrame(out, p, 0);
}
