#include "host/poll_message.h"
#include "host/byte_reader.h"
#include "host/latin1_text.h"
#include "host/lib/mdf_description.h"

#include <algorithm>
#include <cmath>

namespace qrvhost {

PollContext PollContextFromStatus(const StatusBlock& status, InstrumentRole role) {
    PollContext c;
    c.role = role;
    c.receiver1Channels = int(status.receiver1Frequencies.size());
    c.receiver2Channels = int(status.receiver2Frequencies.size());
    std::vector<double> all = status.receiver1Frequencies;
    all.insert(all.end(), status.receiver2Frequencies.begin(), status.receiver2Frequencies.end());
    std::sort(all.begin(), all.end());
    for (double f : all)
        if (c.dataChannelFrequencies.empty() ||
            std::fabs(f - c.dataChannelFrequencies.back()) >= 0.001)
            c.dataChannelFrequencies.push_back(f);
    c.dataChannels = int(c.dataChannelFrequencies.size());
    c.irrCount = int(status.irrWavelengths.size());
    return c;
}

void UnpackAngles(float packed, double* elevation, double* azimuth) {
    const double magnitude = std::fabs(double(packed)) * 10.0;
    const long tenths = std::lround(magnitude);
    *azimuth = double(tenths / 1000) / 10.0;
    *elevation = double(tenths % 1000) / 10.0 * (packed < 0 ? -1.0 : 1.0);
}

namespace {

double Scaled(ByteReader& r, const char* field, double factor) {
    return r.i16(field) / factor;
}
// Pressures times 50 pass the signed range: the field is unsigned.
double Pressure(ByteReader& r, const char* field) {
    return r.u16(field) / 50.0;
}

std::string Text(ByteReader& r, const char* field) {
    std::string s;
    for (;;) {
        const uint8_t c = r.u8(field);
        if (c == 0) return s;
        AppendLatin1(&s, c);
    }
}

DefinitionSummary DecodeDefinition(ByteReader& r) {
    DefinitionSummary d;
    for (int i = 0; i < 14; ++i)
        d.products.push_back(r.u8("product selector"));
    d.filePeriods = r.u8("file-period flag");
    d.batchLength = r.i32("batch length");
    d.definitionNumber = r.i32("definition number");
    d.runningIndex = r.u8("running index");
    d.options = r.u8("options");
    d.scanMode = r.u8("ScanMode");
    const int angles = r.u8("SkyTipAngleCount");
    for (int i = 0; i < angles; ++i)
        d.skyTipAngles.push_back(r.f32("SkyTipAngles"));
    d.dataQualityManagement = r.u8("DataQualityManagement");
    d.removeInterferences = r.u8("RemoveInterferences");
    d.lastRelCal = r.i32("LastRelCal");
    d.nextRelCal = r.i32("NextRelCal");
    d.relCalIntTime = r.i32("RelCalIntTime");
    d.relCalPeriod = r.i32("RelCalPeriod");
    d.lastNoiseCal = r.i32("LastNoiseCal");
    d.nextNoiseCal = r.i32("NextNoiseCal");
    d.noiseCalPeriod = r.i32("NoiseCalPeriod");
    d.lastSkyTip = r.i32("LastSkyTip");
    d.nextSkyTip = r.i32("NextSkyTip");
    d.skyTipPeriod = r.i32("SkyTipPeriode");
    d.corrThresh[0] = r.f32("MACorrThresh");
    d.corrThresh[1] = r.f32("MACorrThresh");
    d.chiThresh[0] = r.f32("MAChiThresh");
    d.chiThresh[1] = r.f32("MAChiThresh");
    d.skydipsOnlyAtNight = r.u8("SkydipsOnlyAtNight");
    if (d.scanMode == 2) {
        d.satelliteFlags = r.u8("satellite flags");
        d.satTrackPeriod = r.u16("SatTrackPeriod");
        d.satPrn = r.u8("SatPrn");
        d.satMinElevation = Scaled(r, "SatMinElevation", 100);
        d.satAzimuthMin = Scaled(r, "SatAzimuthMin", 100);
        d.satAzimuthMax = Scaled(r, "SatAzimuthMax", 100);
        d.satReserved = r.i16("satellite reserved value");
    }
    const int retrievals = r.u8("retrieval count");
    for (int i = 0; i < retrievals; ++i)
        d.retrievals.push_back(Text(r, "retrieval name"));
    d.blHumidityRetrieval = r.u8("BlHumidityRetrieval");
    d.blTemperatureRetrieval = r.u8("BlTemperatureRetrieval");
    const int blAngles = r.u8("boundary-layer angle count");
    for (int i = 0; i < blAngles; ++i)
        d.blAngles.push_back(r.f32("boundary-layer angle"));
    for (int product : {0, 1})
        if (MdfHasIntegrationTime(product, d.products[size_t(product)]))
            d.integrationTimes.push_back({product, r.u8("integration time")});
    for (int product : {2, 6, 7, 8})
        if (MdfHasIntegrationTime(product, d.products[size_t(product)]))
            d.integrationTimes.push_back({product, r.u16("integration time")});
    for (int product : {9, 10, 12})
        if (MdfHasIntegrationTime(product, d.products[size_t(product)]))
            d.integrationTimes.push_back({product, r.u8("integration time")});
    return d;
}

HousekeepingBlock DecodeHousekeeping(ByteReader& r) {
    HousekeepingBlock h;
    h.time = r.u32("housekeeping time");
    r.u8("alarm byte");
    const uint16_t typeAndMask = r.u16("type and mask");
    h.mask = typeAndMask & 0xFF;
    h.radiometerType = typeAndMask >> 8;
    if (h.mask & 0x01) {
        h.longitude = r.f32("Longitude");
        h.latitude = r.f32("Latitude");
    }
    if (h.mask & 0x02) {
        h.hotLoad1 = Scaled(r, "hot load 1", 100);
        h.hotLoad2 = Scaled(r, "hot load 2", 100);
        h.receiver1 = Scaled(r, "receiver 1 temperature", 100);
        h.receiver2 = Scaled(r, "receiver 2 temperature", 100);
    }
    if (h.mask & 0x04) {
        h.stability1 = Scaled(r, "receiver 1 stability", 1000);
        h.stability2 = Scaled(r, "receiver 2 stability", 1000);
    }
    if (h.mask & 0x08) h.freeDiskKB = r.i32("free disk");
    if (h.mask & 0x20) h.statusWord = r.u32("status word");
    return h;
}

ScanSummaryBlock DecodeSummary(ByteReader& r, int angleCount) {
    ScanSummaryBlock s;
    s.midTime = r.u32("summary mid time");
    for (int i = 0; i < angleCount; ++i)
        s.angles.push_back(Scaled(r, "summary angle", 10));
    s.content = r.u8("summary content");
    if (s.content & 0x07) s.positions = r.u16("summary positions");
    return s;
}

std::vector<double> PerChannel(ByteReader& r, int n, const char* field, double factor) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Scaled(r, field, factor));
    return v;
}

DetectorVoltageBlock DecodeVoltages(ByteReader& r, const PollContext& c, bool master) {
    DetectorVoltageBlock d;
    const int both = c.receiver1Channels + c.receiver2Channels;
    d.time = r.u32("level-0 time");
    d.voltages1 = PerChannel(r, c.receiver1Channels, "receiver 1 voltage", 10000);
    d.voltages2 = PerChannel(r, c.receiver2Channels, "receiver 2 voltage", 10000);
    d.elevation = Scaled(r, "level-0 elevation", 10);
    d.azimuth = Scaled(r, "level-0 azimuth", 10);
    d.targetTemperature = Scaled(r, "TargetSensorTemp", 100);
    d.statusWord = r.u32("StatusWord");
    d.flags = r.u8("Level0Flags");
    if (d.flags & 0x01) {
        for (int i = 0; i < both; ++i)
            d.gain.push_back(r.i16("Gain") / 5000000.0);
    }
    if (d.flags & 0x02) d.tsys = PerChannel(r, both, "Tsys", 20);
    if (d.flags & 0x04) d.tn = PerChannel(r, both, "Tn", 20);
    if (master && (d.flags & 0x08)) {
        d.airTemperature = Scaled(r, "AirTemperature", 100);
        d.pressure = Pressure(r, "MetPressure");
        d.humidity = Scaled(r, "RelativeHumidity", 10);
    }
    if (master && (d.flags & 0x10)) d.irr = PerChannel(r, c.irrCount, "infrared temperature", 100);
    return d;
}

void DecodeBlocks(ByteReader& r, PollMessage& m, const PollContext& c) {
    const int blAngles = c.boundaryLayerAngles;
    const bool master = c.role == InstrumentRole::Master;
    const uint16_t mask = m.newRecords;
    if (mask & POLL_HOUSEKEEPING) m.housekeeping = DecodeHousekeeping(r);
    if (mask & POLL_BOUNDARY_LAYER) {
        if (blAngles < 0)
            throw DecodeError("poll message: boundary-layer block without its angle count");
        BoundaryLayerBlock b;
        b.time = r.u32("boundary-layer time");
        b.flags = r.u8("boundary-layer flags");
        for (int ch = 0; ch < c.dataChannels; ++ch)
            b.channels.push_back(PerChannel(r, blAngles + 1, "boundary-layer value", 100));
        m.boundaryLayer = b;
    }
    if (mask & POLL_BRIGHTNESS) {
        BrightnessBlock b;
        b.time = r.u32("brightness time");
        b.rain = r.u8("brightness rain flag");
        b.temperatures = PerChannel(r, c.dataChannels, "brightness temperature", 100);
        b.packedAngle = r.f32("packed angle");
        UnpackAngles(b.packedAngle, &b.elevation, &b.azimuth);
        m.brightness = b;
    }
    if (master && (mask & POLL_METEO)) {
        MeteoBlock b;
        b.sensorByte = r.u8("sensor byte");
        b.time = r.u32("meteo time");
        b.rain = r.u8("meteo rain flag");
        b.pressure = Pressure(r, "pressure");
        b.airTemperature = Scaled(r, "air temperature", 100);
        b.humidity = Scaled(r, "humidity", 100);
        if ((b.sensorByte & 3) == 3) {
            b.windSpeed = Scaled(r, "wind speed", 100);
            b.windDirection = Scaled(r, "wind direction", 10);
        }
        m.meteoBlock = b;
    }
    if (master && (mask & POLL_INFRARED)) {
        InfraredBlock b;
        b.time = r.u32("infrared time");
        b.rain = r.u8("infrared rain flag");
        const int count = r.u8("infrared count");
        if (count > 2) throw DecodeError("poll message: more than two infrared radiometers");
        b.temperatures = PerChannel(r, count, "infrared temperature", 100);
        b.packedAngle = r.f32("infrared packed angle");
        m.infrared = b;
    }
    if (master && (mask & POLL_CONTINUOUS_SCAN)) m.continuousScan = DecodeSummary(r, 6);
    if (master && (mask & POLL_AZIMUTH_SWEEP)) m.azimuthSweep = DecodeSummary(r, 4);
    if ((mask & POLL_SATELLITE) && c.scanMode == 2) {
        SatelliteSample s;
        s.source = r.u8("track source");
        s.satellite = r.u8("satellite number");
        s.elevation = Scaled(r, "satellite elevation", 100);
        s.azimuth = Scaled(r, "satellite azimuth", 50);
        m.satellite = s;
    }
    if (mask & POLL_DETECTOR_VOLTAGES) m.detectorVoltages = DecodeVoltages(r, c, master);
}

} // namespace

PollMessage DecodePollMessage(std::span<const uint8_t> reply, PollContext& c) {
    ByteReader r(reply, "poll message");
    PollMessage m;
    const bool master = c.role == InstrumentRole::Master;
    if (master) {
        m.ackWait = r.u8("AckWait");
        if (*m.ackWait == 1) {
            m.requestedElevation = Scaled(r, "RequestedElevation", 50);
            m.requestedAzimuth = Scaled(r, "RequestedAzimuth", 50);
            r.expectEnd();
            return m;
        }
    }
    m.motionFlags = r.u8("MotionFlags");
    if (m.motionFlags & 0x01) m.movingElevation = Scaled(r, "moving elevation", 100);
    if (m.motionFlags & 0x10) m.movingExtAxis = Scaled(r, "moving external axis", 100);
    if (m.motionFlags & 0x02) m.movingIrr = Scaled(r, "moving IRR axis", 100);
    if (m.motionFlags & 0x04) m.movingAzimuth = Scaled(r, "moving azimuth", 50);
    m.trackPhase = r.u8("TrackPhase");
    if (m.trackPhase == 4) m.nextTrackTime = r.i32("NextTrackTime");
    if (m.trackPhase == 10) {
        m.triggerWait = r.u8("TriggerWait");
        if (*m.triggerWait == 0) {
            SatelliteList list;
            const int n = r.u8("satellite count");
            for (int i = 0; i < n; ++i)
                list.numbers.push_back(r.u8("satellite number"));
            for (int i = 0; i < n; ++i)
                list.elevations.push_back(Scaled(r, "satellite elevation", 50));
            for (int i = 0; i < n; ++i)
                list.azimuths.push_back(Scaled(r, "satellite azimuth", 50));
            list.status = r.u8("satellite list status");
            m.satellites = list;
        }
    }
    if (r.left() == 0 && m.motionFlags != 0) return m;

    m.complete = true;
    m.time = r.u32("time");
    if (master && r.u8("DefinitionChanged") == 1) {
        m.definition = DecodeDefinition(r);
        c.scanMode = m.definition->scanMode;
        c.boundaryLayerAngles = int(m.definition->blAngles.size());
    }
    m.housekeepingFlags = r.u8("HousekeepingFlags");
    if (m.housekeepingFlags & 0x01) {
        ReceiverTemperatures t;
        t.receiver1 = Scaled(r, "ReceiverTemp1", 100);
        t.receiver2 = Scaled(r, "ReceiverTemp2", 100);
        t.target = Scaled(r, "TargetSensorTemp", 100);
        if (r.u8("second-sensor flag")) t.target2 = Scaled(r, "TargetSensorTemp2", 100);
        t.drift1 = Scaled(r, "ReceiverTempDrift1", 1000);
        t.drift2 = Scaled(r, "ReceiverTempDrift2", 1000);
        t.statusWord = r.u32("StatusWord");
        m.receiverTemperatures = t;
    }
    if (m.housekeepingFlags & 0x02) {
        MeteoValues v;
        v.airTemperature = Scaled(r, "AirTemperatureMean", 100);
        v.pressure = Pressure(r, "MetPressure");
        v.humidity = Scaled(r, "RelativeHumidityMean", 100);
        v.windSpeed = Scaled(r, "WindSpeed", 100);
        // Directions above 327.67 degrees times 100 pass the signed range: unsigned too.
        v.windDirection = r.u16("WindDirection") / 100.0;
        v.freeDiskKB = r.i32("free disk space");
        m.meteo = v;
    }
    m.elevation = Scaled(r, "CurrentElevation", 100);
    m.irrAngle = Scaled(r, "CurrentIrrAngle", 100);
    m.azimuth = Scaled(r, "CurrentAzimuth", 50);
    m.activityFlags = r.u8("ActivityFlags");
    if (master) {
        m.calibrationEvents = r.u8("CalibrationEvents");
        auto event = [&](int bit, std::optional<CalibrationEvent>& out) {
            if (!(*m.calibrationEvents & bit)) return;
            CalibrationEvent e;
            e.last = r.i32("last calibration");
            e.next = r.i32("next calibration");
            out = e;
        };
        event(1, m.relCal);
        event(2, m.noiseCal);
        event(4, m.skyTip);
        m.startTime = r.i32("measurement start time");
    }
    m.operatingMode = r.u8("OperatingMode");
    m.newRecords = r.u16("NewRecordsMask");
    if (m.newRecords != 0) {
        if (master) {
            m.blockMaskB = r.u16("BlockMaskB");
            m.blockMaskA = r.u16("BlockMaskA");
            if (*m.blockMaskA == 0xFFFF) {
                FilePeriodInfo f;
                f.periodStart = r.i32("file-period offset");
                f.measurementStart = r.i32("measurement start time");
                f.nextPeriodStart = r.i32("next file-period start");
                f.baseName = Text(r, "data file base name");
                m.filePeriod = f;
            }
        }
        DecodeBlocks(r, m, c);
    }
    r.expectEnd();
    return m;
}

} // namespace qrvhost
