/*
 * Turns a parsed measurement definition into bytes, either as one definition file or as the list
 * of messages that uploads a batch. Small writers append to a byte buffer, and both outputs call
 * the same block writers, so a change to one block changes the file and the upload together.
 * Optional fields are left out rather than zeroed, so a reader needs the flags and counts written
 * before them to know what follows. The outputs differ in block order near the start and in the
 * width of some counts.
 */
#include "host/lib/mdf_builder.h"
#include <cstring>

namespace qrvhost {

namespace {

// Writes the lowest byte first whatever the host's byte order: 300 is 0x0000012C and goes out as
// 2C 01 00 00.
void PutInt(Bytes& out, int32_t value) {
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Copies the bit pattern and does not convert the number: 70.0f is 0x428C0000 and goes out as 00
// 00 8C 42.
void PutFloat(Bytes& out, float value) {
    uint32_t v;
    std::memcpy(&v, &value, 4);
    PutInt(out, int32_t(v));
}

void PutFloats(Bytes& out, const std::vector<float>& values) {
    for (float v : values)
        PutFloat(out, v);
}

void PutInts(Bytes& out, const std::vector<int32_t>& values) {
    for (int32_t v : values)
        PutInt(out, v);
}

void PutPair(Bytes& out, const std::array<float, 2>& pair) {
    PutFloat(out, pair[0]);
    PutFloat(out, pair[1]);
}

// The zero byte marks the end of the text, so a NUL inside it would end it early; the parser
// refuses such strings for the file and retrieval names.
void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Counts of the retrieval list and the boundary-layer block: one byte on the link, int32 in
// the file.
enum class Target { File, Link };

// On the link the count is cut to its low byte, so it must stay below 256. The parser's limits of
// 100 retrieval names and 80 angles keep to that.
void PutCount(Bytes& out, size_t count, Target target) {
    if (target == Target::Link)
        out.push_back(uint8_t(count));
    else
        PutInt(out, int32_t(count));
}

void PutProducts(Bytes& out, const MdfDescription& d) {
    for (int32_t p : d.Products)
        PutInt(out, p);
}

// The times carry no index; which product each belongs to follows from the selectors. With LWP,
// IWV and HKD at 3, 1 and 1 and the other selectors 0, just the LWP and HKD times are written.
void PutIntegrationTimes(Bytes& out, const MdfDescription& d) {
    for (int i = 0; i < MDF_PRODUCT_COUNT; ++i)
        if (MdfHasIntegrationTime(i, d.Products[size_t(i)]))
            PutInt(out, d.IntegrationTimes[size_t(i)]);
}

void PutSyncFields(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.StartRepeatMode);
    PutInt(out, d.ScanSyncEnabled);
    PutInt(out, d.ScanSyncPeriod);
}

void PutTimeAndStorage(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.UtcFlag);
    if (d.UtcFlag == 0) PutInt(out, d.LocalTimeShift);
    PutInt(out, d.StartFlag);
    if (d.StartFlag == 1) PutInt(out, d.StartTime);
    PutInt(out, d.SmoothingTS);
    PutFloat(out, d.HumidityThreshold);
    PutInt(out, d.TerminationMode);
    // Both branches write two words. In mode 0 the second is a duration or a stop time, depending
    // on the stop mode written before it.
    if (d.TerminationMode == 0) {
        PutInt(out, d.StopMode);
        PutInt(out, d.StopMode == 0 ? d.Duration : d.StopTime);
    } else {
        PutInt(out, d.FilePeriod);
        PutInt(out, d.FileNameMode);
    }
    // Packs two switches into one word: bit 0 is StoreData and bit 1 is AutonomousOperation, so
    // both set gives 1 + 2 * 1 = 3. Each must be 0 or 1, which ReadTimeAndStorage enforces.
    PutInt(out, d.StoreData + 2 * d.AutonomousOperation);
}

void PutScan(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.ScanMode);
    switch (d.ScanMode) {
    case 0:
        PutFloat(out, d.ConstantAngle);
        break;
    case 1:
        PutInt(out, int32_t(d.ScanStartElevation.size()));
        // Goes column by column: with two scans, both start elevations come first, then both stop
        // elevations. One count covers these six tables and ScanSamples, so all seven need equal
        // lengths.
        for (const auto* table : {&d.ScanStartElevation, &d.ScanStopElevation, &d.ScanElevationStep,
                                  &d.ScanStartAzimuth, &d.ScanStopAzimuth, &d.ScanAzimuthStep})
            PutFloats(out, *table);
        PutInts(out, d.ScanSamples);
        PutInt(out, int32_t(d.FrameStartScan.size()));
        PutInts(out, d.FrameStartScan);
        PutInts(out, d.FrameStopScan);
        PutInts(out, d.FrameRepetitions);
        break;
    case 2:
        PutInt(out, d.SatTrackPeriod);
        PutInt(out, d.SatStartAtOnce);
        PutInt(out, d.SatPrn);
        PutInt(out, d.SatAllVisible);
        PutFloat(out, d.SatMinElevation);
        PutFloat(out, d.SatAzimuthMin);
        PutFloat(out, d.SatAzimuthMax);
        PutFloat(out, d.SatReserved);
        PutInt(out, d.SatExternalTrigger);
        break;
    default:
        PutFloat(out, d.AstroLowestStart);
        PutFloat(out, d.AstroLowestStop);
        PutInt(out, d.AstroCalInterval);
        PutInt(out, d.AstroStartBySun);
        PutInt(out, d.AstroStopBySun);
        PutInt(out, d.AstroObject);
        PutFloat(out, d.FixedStarRa);
        PutFloat(out, d.FixedStarDec);
        PutFloat(out, d.OnOffOffset);
        PutInt(out, d.OnOffEnabled);
        break;
    }
}

void PutRelativeCalibration(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.RelCalEnabled);
    // A disabled block is just its zero flag; the noise calibration and sky tipping blocks follow
    // the same pattern.
    if (d.RelCalEnabled == 0) return;
    PutInt(out, d.RelCalPeriod);
    PutInt(out, d.RelCalTriggerMode);
    PutInt(out, d.RelCalIntTime);
}

void PutNoiseCalibration(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.NoiseCalEnabled);
    if (d.NoiseCalEnabled == 0) return;
    PutInt(out, d.NoiseCalPeriod);
    PutInt(out, d.NoiseCalTriggerMode);
    PutInt(out, d.NoiseCalLogFile);
    PutInt(out, d.NoiseCalReceiver1);
    PutInt(out, d.NoiseCalReceiver2);
}

void PutSkyTip(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.SkyTipEnabled);
    if (d.SkyTipEnabled == 0) return;
    PutInt(out, d.SkyTipBand1Enabled);
    PutInt(out, d.SkyTipBand2Enabled);
    PutInt(out, int32_t(d.SkyTipAngles.size()));
    PutFloats(out, d.SkyTipAngles);
    PutFloat(out, d.SkyTipAzimuth);
    PutInt(out, d.SkyTipPeriodCode);
    // Stored inverted: a description value of 1 (relative to the run start) goes out as 0, and 0
    // as 1.
    PutInt(out, d.SkyTipReference ? 0 : 1);
    for (int32_t v : d.SkyTipSwitches)
        PutInt(out, v);
    for (const auto* pair : {&d.MAZenitThresh, &d.MAVariaThresh, &d.MAChiThresh, &d.MACorrThresh})
        PutPair(out, *pair);
}

void PutRepeatAndBoundaryPeriod(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.StopRepeatMode);
    PutInt(out, d.SmoothingHS);
    PutInt(out, d.TpblPeriode);
}

// With 2 frequencies, 3 angles and RetTypeTmr 0, each table holds 6 floats, so the block is 16
// bytes of leading words, 20 of axes and 4 * 24 of tables, 132 in all. RetTypeTmr 1 adds three
// tables, 72 bytes.
void PutTmr(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.HasTmr ? 3 : 0);
    if (!d.HasTmr) return;
    const MdfTmrModel& m = d.Tmr;
    PutInt(out, int32_t(m.FTmr.size()));
    PutInt(out, int32_t(m.AngsTmr.size()));
    PutInt(out, m.RetTypeTmr);
    PutFloats(out, m.FTmr);
    PutFloats(out, m.AngsTmr);
    PutFloats(out, m.OffsetTmr);
    for (const auto& table : m.SensorLTmr)
        PutFloats(out, table);
    if (m.RetTypeTmr == 1)
        for (const auto& table : m.SensorQTmr)
            PutFloats(out, table);
}

void PutRecording(Bytes& out, const MdfDescription& d) {
    PutInt(out, d.DetectorVoltageRecording);
    // These thresholds depend on the sky tipping flag, which stands in an earlier block, so a
    // reader must remember it.
    if (d.SkyTipEnabled)
        for (const auto* pair :
             {&d.SLZenitThresh, &d.SLVariaThresh, &d.SLChiThresh, &d.SLCorrThresh})
            PutPair(out, *pair);
    PutFloat(out, d.ConstIrrElevation);
    PutInt(out, d.IrrMirrorEnabled);
    PutInt(out, d.SkyTipAverager);
    if (d.SkyTipAverager) PutInt(out, d.AveragerDepth);
    PutInt(out, d.DataQualityManagement);
    PutInt(out, d.RemoveInterferences);
    PutInt(out, d.SkydipByRainflag);
    PutInt(out, d.BlowerAlwaysOn);
    PutInt(out, d.SkydipsOnlyAtNight);
}

void PutRetrievals(Bytes& out, const MdfDescription& d, Target target) {
    PutCount(out, d.RetrievalNames.size(), target);
    for (const std::string& name : d.RetrievalNames)
        PutText(out, name);
}

// The two switches go through PutCount as well, so on the link the head is 3 bytes rather than 12.
// With 62 angles the link form is 3 + 4 * 62 = 251 bytes.
void PutBoundaryLayer(Bytes& out, const MdfDescription& d, Target target) {
    PutCount(out, size_t(d.BlHumidityRetrieval), target);
    PutCount(out, size_t(d.BlTemperatureRetrieval), target);
    PutCount(out, d.BlScanAngles.size(), target);
    PutFloats(out, d.BlScanAngles);
}

template <typename Put> Bytes Part(Put put) {
    Bytes out;
    put(out);
    return out;
}

// Throws when the data are too long instead of splitting or cutting them; what names the part in
// the message.
LinkMessage Frame(Bytes data, const char* what) {
    if (data.size() > MAX_FRAME_DATA)
        throw MdfDescriptionError(std::string(what) + " needs " + std::to_string(data.size()) +
                                  " bytes, more than one frame carries (" +
                                  std::to_string(MAX_FRAME_DATA) + ")");
    return {LinkMessage::Kind::Frame, std::move(data)};
}

LinkMessage Segmented(Bytes data) {
    return {LinkMessage::Kind::Segmented, std::move(data)};
}

// Unlike in the file, the integration times follow the products directly, in one frame, and the
// data file name has a message to itself without a length word.
void AddDefinition(std::vector<LinkMessage>& messages, const MdfDescription& d) {
    const std::string where = "definition '" + d.Name + "': ";
    messages.push_back(Frame(Part([&](Bytes& b) {
                                 PutProducts(b, d);
                                 PutIntegrationTimes(b, d);
                             }),
                             (where + "the products frame").c_str()));
    messages.push_back(Frame(Part([&](Bytes& b) { PutSyncFields(b, d); }), "sync frame"));
    messages.push_back(Frame(Part([&](Bytes& b) { PutText(b, d.DataFileName); }),
                             (where + "the data file name").c_str()));
    messages.push_back(Frame(Part([&](Bytes& b) { PutTimeAndStorage(b, d); }), "time frame"));
    messages.push_back(Segmented(Part([&](Bytes& b) { PutScan(b, d); })));
    messages.push_back(
        Frame(Part([&](Bytes& b) { PutRelativeCalibration(b, d); }), "relative calibration"));
    messages.push_back(
        Frame(Part([&](Bytes& b) { PutNoiseCalibration(b, d); }), "noise calibration"));
    messages.push_back(
        Frame(Part([&](Bytes& b) { PutSkyTip(b, d); }), (where + "the sky tipping frame").c_str()));
    messages.push_back(
        Frame(Part([&](Bytes& b) { PutRepeatAndBoundaryPeriod(b, d); }), "repeat frame"));
    messages.push_back(Segmented(Part([&](Bytes& b) { PutTmr(b, d); })));
    messages.push_back(
        Frame(Part([&](Bytes& b) { PutRecording(b, d); }), (where + "recording").c_str()));
    messages.push_back(Segmented(Part([&](Bytes& b) { PutRetrievals(b, d, Target::Link); })));
    messages.push_back(Frame(Part([&](Bytes& b) { PutBoundaryLayer(b, d, Target::Link); }),
                             (where + "the boundary-layer frame (at most 62 angles)").c_str()));
}

} // namespace

Bytes BuildMdfFile(const MdfDescription& d) {
    Bytes out;
    PutProducts(out, d);
    PutSyncFields(out, d);
    // The length includes the closing zero: a three-letter name gives 4.
    PutInt(out, int32_t(d.DataFileName.size() + 1));
    PutText(out, d.DataFileName);
    PutIntegrationTimes(out, d);
    PutTimeAndStorage(out, d);
    PutScan(out, d);
    PutRelativeCalibration(out, d);
    PutNoiseCalibration(out, d);
    PutSkyTip(out, d);
    PutRepeatAndBoundaryPeriod(out, d);
    PutTmr(out, d);
    PutRecording(out, d);
    PutRetrievals(out, d, Target::File);
    PutBoundaryLayer(out, d, Target::File);
    return out;
}

// A batch of n definitions gives 2 + 13 * n messages, so two definitions give 28. An oversized
// frame throws, so the caller gets the whole upload or none of it.
std::vector<LinkMessage> BuildJ7Upload(const MdfBatchDescription& batch) {
    if (batch.Definitions.empty() || batch.Definitions.size() > 100)
        throw MdfDescriptionError("a batch holds 1..100 definitions");
    // The name's length is sent as one byte, which holds at most 255. The name has no closing zero
    // in the header, so that byte alone tells where it ends.
    if (batch.BatchFileName.size() > 255)
        throw MdfDescriptionError("the batch file name is longer than 255 bytes");
    std::vector<LinkMessage> messages;
    messages.push_back({LinkMessage::Kind::Frame, Bytes{'J', '7'}});
    Bytes header{uint8_t(batch.Definitions.size()), uint8_t(batch.BatchFileName.size())};
    header.insert(header.end(), batch.BatchFileName.begin(), batch.BatchFileName.end());
    messages.push_back(Frame(std::move(header), "the batch header"));
    for (const MdfDescription& d : batch.Definitions)
        AddDefinition(messages, d);
    return messages;
}

std::string InstrumentBatchFileName(const MdfBatchDescription& batch) {
    return batch.BatchFileName.empty() ? "No Batch (single MDF)" : batch.BatchFileName;
}

} // namespace qrvhost
