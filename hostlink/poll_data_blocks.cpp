// The data blocks of the poll message, in their fixed order; each one sent clears its bit in the
// block masks and in HostPendingMask.
#include "acq/calibration.h"
#include "acq/integration.h"
#include "core/state.h"
#include "devices/sensors.h"
#include "hostlink/poll_message.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/run_records.h"
#include "measure/scan_state.h"
#include <initializer_list>

namespace {

// Limits the stored count to 0 to MAX_CHANNELS, since the block loops use it directly as their
// bound.
int32_t ChannelCount() {
    const int32_t n = State.DistinctChannelCount;
    return n < 0 ? 0 : n > MAX_CHANNELS ? MAX_CHANNELS : n;
}

// Any receiver number other than 1 selects the second. The upper limit keeps receiver 1 from
// running into the slots of receiver 2 in PutPerChannel.
int32_t ReceiverChannels(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

// The mask goes out ahead of the optional groups, because it alone tells the reader which of them
// follow.
void PutHousekeeping(uint8_t* out, int32_t* p) {
    const HousekeepingRecord& r = RunRecords.Housekeeping;
    PutInt32(out, p, r.Time);
    PutUint8(out, p, 0);
    // The radiometer type takes the high byte and the record's mask the low one: type 2 with mask
    // 0x0B gives 0x020B.
    PutInt16(out, p, (State.RadiometerType & 0xFF) << 8 | r.Mask);
    if (r.Mask & 0x01) {
        PutFloat(out, p, r.Longitude);
        PutFloat(out, p, r.Latitude);
    }
    if (r.Mask & 0x02) {
        PutScaled(out, p, r.HotLoadTemp1, 100);
        PutScaled(out, p, r.HotLoadTemp2, 100);
        PutScaled(out, p, r.Receiver1Temp, 100);
        PutScaled(out, p, r.Receiver2Temp, 100);
    }
    if (r.Mask & 0x04) {
        PutScaled(out, p, r.Receiver1Stability, 1000);
        PutScaled(out, p, r.Receiver2Stability, 1000);
    }
    if (r.Mask & 0x08) PutInt32(out, p, r.FreeDiskKB);
    if (r.Mask & 0x20) PutInt32(out, p, int32_t(r.Status));
}

// Values go out channel by channel, AngleCount + 1 for each channel.
void PutBoundaryLayer(uint8_t* out, int32_t* p) {
    const BoundaryLayerRecord& r = RunRecords.BoundaryLayer;
    PutInt32(out, p, r.Time);
    PutUint8(out, p, r.Flags);
    const int32_t perChannel = r.AngleCount + 1;
    for (int32_t c = 0; c < ChannelCount(); ++c)
        for (int32_t k = 0; k < perChannel; ++k) {
            // With 10 angles a channel has 11 values, so value 3 of channel 2 is at index 25. An
            // index beyond the record sends 0, which keeps the block at the length its counts
            // imply.
            const int32_t at = c * perChannel + k;
            PutScaled(out, p, at >= 0 && at < MAX_BOUNDARY_LAYER_VALUES ? r.Values[at] : 0.0f, 100);
        }
}

// The block holds no channel count; its length follows from ChannelCount(), which the reader has
// to know.
void PutBrightness(uint8_t* out, int32_t* p) {
    const BrightnessRecord& r = RunRecords.Brightness;
    PutInt32(out, p, r.Time);
    PutUint8(out, p, r.Rain);
    for (int32_t i = 0; i < ChannelCount(); ++i)
        PutScaled(out, p, r.Tb[i], 100);
    PutFloat(out, p, r.Angle);
}

// The sensor byte comes before the time here, as it decides whether the wind values are part of
// the block.
void PutMeteo(uint8_t* out, int32_t* p) {
    const MeteoRecord& r = RunRecords.Meteo;
    PutUint8(out, p, r.SensorByte);
    PutInt32(out, p, r.Time);
    PutUint8(out, p, r.Rain);
    PutScaled(out, p, r.Pressure, 50);
    PutScaled(out, p, r.AirTemperature, 100);
    PutScaled(out, p, r.Humidity, 100);
    // Both low bits must be set; a sensor byte of 1 or 2 sends no wind values.
    if ((r.SensorByte & 3) == 3) {
        PutScaled(out, p, r.WindSpeed, 100);
        PutScaled(out, p, r.WindDirection, 10);
    }
}

void PutInfrared(uint8_t* out, int32_t* p) {
    const InfraredRecord& r = RunRecords.Infrared;
    PutInt32(out, p, r.Time);
    PutUint8(out, p, r.Rain);
    // The limited count is also the one sent, so it matches the values that follow: a stored 3
    // goes out as 2 with two temperatures.
    const int32_t c = r.Count < 0 ? 0 : r.Count > 2 ? 2 : r.Count;
    PutUint8(out, p, c);
    for (int32_t i = 0; i < c; ++i)
        PutScaled(out, p, r.Temperatures[i], 100);
    PutFloat(out, p, r.Angle);
}

// Bits 0 to 2 say which retrieved quantities the summary's positions carry.
uint8_t SummaryContent(int32_t positions) {
    // No positions means no content bits, which in turn makes the callers leave out the position
    // count.
    if (positions == 0) return 0;
    uint8_t content = 0;
    if (Mdf.Products[PRODUCT_IWV] == PRODUCT_ON) content |= 0x01;
    if (Mdf.Products[PRODUCT_LWP] == PRODUCT_ON) content |= 0x02;
    if (Mdf.Products[PRODUCT_IRR] == PRODUCT_ON && State.IrrInstalled) content |= 0x04;
    return content;
}

void PutContinuousScan(uint8_t* out, int32_t* p) {
    const ContinuousScanSummaryRecord& s = Scan.ContinuousScanSummary;
    PutInt32(out, p, s.MidTime);
    for (float v : {s.StartElevation, s.StopElevation, s.ElevationStep, s.StartAzimuth,
                    s.StopAzimuth, s.AzimuthStep})
        PutScaled(out, p, v, 10);
    const uint8_t content = SummaryContent(s.Positions);
    // The zenith flag shares the content byte but is kept out of `content`. With no content and
    // the flag set, 0x08 is sent and no position count follows.
    PutUint8(out, p, content | (s.ZenithEveryPass ? 0x08 : 0));
    if (content) PutInt16(out, p, s.Positions);
}

void PutAzimuthSweep(uint8_t* out, int32_t* p) {
    const AzimuthSweepSummaryRecord& s = Scan.AzimuthSweepSummary;
    PutInt32(out, p, s.MidTime);
    // The order of this list is the order on the link.
    for (float v : {s.Elevation, s.StartAzimuth, s.StopAzimuth, s.AzimuthStep})
        PutScaled(out, p, v, 10);
    const uint8_t content = SummaryContent(s.Positions);
    PutUint8(out, p, content);
    if (content) PutInt16(out, p, s.Positions);
}

// The two angles use different scale factors, 100 for elevation and 50 for azimuth.
void PutSatellite(uint8_t* out, int32_t* p) {
    PutUint8(out, p, Scan.TrackSource);
    PutUint8(out, p, Scan.TrackedSatellite);
    PutScaled(out, p, Scan.TrackedElevation, 100);
    PutScaled(out, p, Scan.TrackedAzimuth, 50);
}

// `slots` reserves CHANNELS_PER_RECEIVER entries for each receiver, but only those in use are
// sent, so the values of receiver 2 directly follow the last one of receiver 1.
void PutPerChannel(uint8_t* out, int32_t* p, const float* slots, double factor) {
    for (int r = 1; r <= 2; ++r)
        for (int32_t c = 0; c < ReceiverChannels(r); ++c)
            PutScaled(out, p, slots[(r - 1) * CHANNELS_PER_RECEIVER + c], factor);
}

void PutDetectorVoltages(uint8_t* out, int32_t* p, bool master) {
    PutInt32(out, p, Integration.Level0Time);
    for (int r = 1; r <= 2; ++r)
        for (int32_t c = 0; c < ReceiverChannels(r); ++c)
            PutScaled(out, p, Integration.Level0Voltages[r - 1][c], 10000);
    PutScaled(out, p, Integration.Level0Elevation, 10);
    PutScaled(out, p, Integration.Level0Azimuth, 10);
    PutScaled(out, p, Sensors.TargetSensorTemp, 100);
    PutInt32(out, p, int32_t(State.StatusWord));
    // Read once, so the byte sent and the groups chosen by it below agree.
    const uint8_t flags = Integration.Level0Flags;
    PutUint8(out, p, flags);
    if (flags & LEVEL0_GAIN) PutPerChannel(out, p, Calibration.Gain, 5000000);
    if (flags & LEVEL0_TSYS) PutPerChannel(out, p, Calibration.Tsys, 20);
    if (flags & LEVEL0_TN) PutPerChannel(out, p, Calibration.Tn, 20);
    // The meteo and infrared groups need both their flag bit and `master`; the calibration groups
    // above depend on their bits alone.
    if (master && (flags & LEVEL0_METEO)) {
        PutScaled(out, p, Sensors.AirTemperature, 100);
        PutScaled(out, p, Sensors.MetPressure, 50);
        PutScaled(out, p, Sensors.RelativeHumidity, 10);
    }
    if (master && (flags & LEVEL0_IRR)) {
        const int32_t n = State.IrrCount < 0 ? 0 : State.IrrCount > 2 ? 2 : State.IrrCount;
        for (int32_t i = 0; i < n; ++i)
            PutScaled(out, p, RunRecords.Infrared.Temperatures[i], 100);
    }
}

// Clears the bit in all three masks and leaves the others: clearing 0x0004 turns 0x000D into
// 0x0009. The casts bring the result back to 16 bits after integer promotion.
void Sent(uint16_t bit) {
    RunControl.BlockMaskA = uint16_t(RunControl.BlockMaskA & ~bit);
    RunControl.BlockMaskB = uint16_t(RunControl.BlockMaskB & ~bit);
    RunControl.HostPendingMask = uint16_t(RunControl.HostPendingMask & ~bit);
}

} // namespace

// The order of these tests is the order of the blocks in the message. `mask` is a copy, so the
// bits Sent clears do not affect the tests that follow. A block that is skipped never reaches
// Sent, and its bits stay as they were.
void PutDataBlocks(uint8_t* out, int32_t* p, uint16_t mask, bool master) {
    if (mask & RECORD_HOUSEKEEPING) {
        PutHousekeeping(out, p);
        Sent(RECORD_HOUSEKEEPING);
    }
    if (mask & RECORD_BOUNDARY_LAYER) {
        PutBoundaryLayer(out, p);
        Sent(RECORD_BOUNDARY_LAYER);
    }
    if (mask & RECORD_BRIGHTNESS) {
        PutBrightness(out, p);
        Sent(RECORD_BRIGHTNESS);
    }
    if (master && (mask & RECORD_METEO)) {
        PutMeteo(out, p);
        Sent(RECORD_METEO);
    }
    if (master && (mask & RECORD_INFRARED)) {
        PutInfrared(out, p);
        Sent(RECORD_INFRARED);
    }
    if (master && (mask & RECORD_CONTINUOUS_SCAN)) {
        PutContinuousScan(out, p);
        Sent(RECORD_CONTINUOUS_SCAN);
    }
    if (master && (mask & RECORD_AZIMUTH_SWEEP)) {
        PutAzimuthSweep(out, p);
        Sent(RECORD_AZIMUTH_SWEEP);
    }
    // The requested bit is not enough here: outside satellite scan mode the block is left out and
    // its bit stays set.
    if ((mask & RECORD_SATELLITE) && Mdf.ScanMode == SCAN_SATELLITE) {
        PutSatellite(out, p);
        Sent(RECORD_SATELLITE);
    }
    // Passes `master` on instead of testing it, since the voltages are sent either way and only
    // the groups at the end of the block depend on it.
    if (mask & RECORD_DETECTOR_VOLTAGES) {
        PutDetectorVoltages(out, p, master);
        Sent(RECORD_DETECTOR_VOLTAGES);
    }
}
