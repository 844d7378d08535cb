/*
 * Reads a JSON description of one definition, or of a batch of them, into plain structs. A
 * FieldReader wraps each JSON object: its typed readers check a value, store it and note the key,
 * and a closing finish() call rejects keys that no reader asked for. The Read functions each take
 * one group of fields and add the checks that span several fields. A missing key mostly leaves the
 * struct's default in place, and the first error throws, so a caller gets a whole struct or an
 * exception.
 */
#include "host/lib/mdf_description.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace qrvhost {

// The empty name keeps the later names at their selector index; ReadProducts skips that place, so
// it cannot be given a time.
const std::array<const char*, MDF_PRODUCT_COUNT> MDF_PRODUCT_NAMES = {
    "LWP", "IWV", "ATN", "HKD", "SPC", "", "HPC", "TPC", "TPB", "MET", "IRR", "BLB", "BRT"};

// ReadSkyTip stores the value of name k in SkyTipSwitches[k] and the builder writes that array in
// order, so moving a name here moves its value in the file.
const std::array<const char*, 12> MDF_SKY_TIP_SWITCH_NAMES = {
    "SkyTipStartMode",     "SkyTipBilateral",     "SkyTipStoreChi",    "SkyTipStoreZenit",
    "SkyTipStoreCorr",     "SkyTipStoreVaria",    "SkyTipStoreBadCal", "SkyTipAppend",
    "MASkyTipZenitThresh", "MASkyTipVariaThresh", "MASkyTipChiThresh", "MASkyTipCorrThresh"};

const std::array<int32_t, 9> MDF_SKY_TIP_PERIODS = {300,  600,   1200,  1800, 3600,
                                                    7200, 21600, 43200, 86400};

// Shared by the parser and the builder, so that a time is accepted exactly when it will be
// written. ATN, TPB and BLB (2, 8, 11) need a selector of 3 or more, HKD (3) any but 0, and the
// other products exactly 3. A selector of 4 therefore calls for a time with ATN but not with LWP.
bool MdfHasIntegrationTime(int product, int32_t selector) {
    switch (product) {
    case 2:
    case 8:
    case 11:
        return selector >= 3;
    case 3:
        return selector != 0;
    case 5:
        return false;
    default:
        return selector == 3;
    }
}

namespace {

// Reads the fields of one JSON object and remembers which keys were used.
class FieldReader {
  public:
    FieldReader(const nlohmann::json& object, std::string where)
        : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) fail("", "must be a JSON object");
    }

    bool has(const char* key) const { return object_.contains(key); }

    // Reads through 64 bits so that the range check comes before the narrowing: 3000000000 is
    // refused instead of wrapping to a negative number. A missing key leaves out unchanged.
    void integer(const char* key, int32_t& out) {
        if (!take(key)) return;
        const auto& v = object_.at(key);
        if (!v.is_number_integer()) fail(key, "must be an integer");
        const auto value = v.get<int64_t>();
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max())
            fail(key, "does not fit into 32 bits");
        out = int32_t(value);
    }

    // Stores true and false as 1 and 0. Integers pass as they are, so a caller that needs strictly
    // 0 or 1 has to check afterwards.
    void flag(const char* key, int32_t& out) {
        if (!take(key)) return;
        const auto& v = object_.at(key);
        if (v.is_boolean()) {
            out = v.get<bool>() ? 1 : 0;
            return;
        }
        used_.erase(key);
        integer(key, out);
    }

    void real(const char* key, float& out) {
        if (!take(key)) return;
        const auto& v = object_.at(key);
        if (!v.is_number()) fail(key, "must be a number");
        out = float(v.get<double>());
    }

    void text(const char* key, std::string& out) {
        if (!take(key)) return;
        const auto& v = object_.at(key);
        if (!v.is_string()) fail(key, "must be a string");
        out = v.get<std::string>();
        // The builder ends each text with a zero byte, so an inner one would cut the text short
        // for a reader.
        if (out.find('\0') != std::string::npos) fail(key, "must not contain NUL");
    }

    // Replaces the whole list when the key is present, even with an empty array, and leaves it
    // alone otherwise. The element type T decides at compile time which JSON type the items must
    // have.
    template <typename T> void list(const char* key, std::vector<T>& out) {
        if (!take(key)) return;
        const auto& v = object_.at(key);
        if (!v.is_array()) fail(key, "must be an array");
        out.clear();
        for (const auto& item : v) {
            if constexpr (std::is_same_v<T, std::string>) {
                if (!item.is_string()) fail(key, "must hold strings");
                out.push_back(item.get<std::string>());
            } else if constexpr (std::is_integral_v<T>) {
                if (!item.is_number_integer()) fail(key, "must hold integers");
                out.push_back(T(item.get<int64_t>()));
            } else {
                if (!item.is_number()) fail(key, "must hold numbers");
                out.push_back(T(item.get<double>()));
            }
        }
    }

    void pair(const char* key, std::array<float, 2>& out) {
        std::vector<float> values;
        list(key, values);
        // A missing key leaves values empty; this return keeps the old pair instead of reporting a
        // wrong count.
        if (!has(key)) return;
        if (values.size() != 2) fail(key, "must hold two values (receiver 1, receiver 2)");
        out = {values[0], values[1]};
    }

    // The caller must have checked has(key): for a missing key at() throws the JSON library's own
    // exception, not MdfDescriptionError.
    const nlohmann::json& object(const char* key) {
        take(key);
        return object_.at(key);
    }

    // Refuses every key that no field took.
    void finish() const {
        // Call this after all reads from the object, since a key not yet taken counts as unknown.
        // It looks at this level only; a nested object needs a reader and a finish() of its own.
        for (const auto& item : object_.items())
            if (!used_.count(item.key())) fail(item.key(), "is not a field of a definition");
    }

    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw MdfDescriptionError(where_ + (key.empty() ? "" : "." + key) + " " + what);
    }

  private:
    bool take(const char* key) {
        if (!object_.contains(key)) return false;
        used_.insert(key);
        return true;
    }

    // A reference, not a copy: the JSON object must outlive the reader.
    const nlohmann::json& object_;
    std::string where_;
    std::set<std::string> used_;
};

// Selectors are read first because they decide which integration times are allowed. Without the
// Products key they are all 0, and then any time given is refused.
void ReadProducts(FieldReader& r, MdfDescription& d) {
    std::vector<int32_t> products;
    r.list("Products", products);
    if (r.has("Products")) {
        if (products.size() != MDF_PRODUCT_COUNT) r.fail("Products", "must hold 13 selectors");
        std::copy(products.begin(), products.end(), d.Products.begin());
    }
    if (!r.has("IntegrationTimes")) return;
    FieldReader times(r.object("IntegrationTimes"), "IntegrationTimes");
    for (int i = 0; i < MDF_PRODUCT_COUNT; ++i) {
        if (i == 5) continue;
        const char* name = MDF_PRODUCT_NAMES[size_t(i)];
        if (times.has(name) && !MdfHasIntegrationTime(i, d.Products[size_t(i)]))
            times.fail(name, "is not selected by its product selector");
        times.integer(name, d.IntegrationTimes[size_t(i)]);
    }
    times.finish();
}

void ReadTimeAndStorage(FieldReader& r, MdfDescription& d) {
    r.integer("StartRepeatMode", d.StartRepeatMode);
    r.flag("ScanSyncEnabled", d.ScanSyncEnabled);
    r.integer("ScanSyncPeriod", d.ScanSyncPeriod);
    r.text("DataFileName", d.DataFileName);
    if (d.DataFileName.size() > 99) r.fail("DataFileName", "is longer than 99 characters");
    r.flag("UtcFlag", d.UtcFlag);
    r.integer("LocalTimeShift", d.LocalTimeShift);
    r.flag("StartFlag", d.StartFlag);
    r.integer("StartTime", d.StartTime);
    r.flag("SmoothingTS", d.SmoothingTS);
    r.real("HumidityThreshold", d.HumidityThreshold);
    r.integer("TerminationMode", d.TerminationMode);
    r.integer("StopMode", d.StopMode);
    r.integer("Duration", d.Duration);
    r.integer("StopTime", d.StopTime);
    r.integer("FilePeriod", d.FilePeriod);
    r.integer("FileNameMode", d.FileNameMode);
    r.flag("StoreData", d.StoreData);
    r.flag("AutonomousOperation", d.AutonomousOperation);
    // flag() lets other integers through, and the builder packs the pair as StoreData + 2 *
    // AutonomousOperation, so a StoreData of 2 would look like the other switch.
    if (d.StoreData < 0 || d.StoreData > 1) r.fail("StoreData", "must be 0 or 1");
    if (d.AutonomousOperation < 0 || d.AutonomousOperation > 1)
        r.fail("AutonomousOperation", "must be 0 or 1");
}

template <typename T>
void RequireLength(FieldReader& r, const char* key, const std::vector<T>& v, size_t n) {
    if (v.size() != n) r.fail(key, "must have as many entries as " + std::to_string(n));
}

// Fields of all scan modes are read and checked whatever ScanMode says, though the builder writes
// just those of the chosen mode.
void ReadScan(FieldReader& r, MdfDescription& d) {
    r.integer("ScanMode", d.ScanMode);
    if (d.ScanMode < 0 || d.ScanMode > 3) r.fail("ScanMode", "must be 0..3");
    r.real("ConstantAngle", d.ConstantAngle);
    r.list("ScanStartElevation", d.ScanStartElevation);
    r.list("ScanStopElevation", d.ScanStopElevation);
    r.list("ScanElevationStep", d.ScanElevationStep);
    r.list("ScanStartAzimuth", d.ScanStartAzimuth);
    r.list("ScanStopAzimuth", d.ScanStopAzimuth);
    r.list("ScanAzimuthStep", d.ScanAzimuthStep);
    r.list("ScanSamples", d.ScanSamples);
    // The start elevations set the count that the file stores once for all seven scan lists. Three
    // starts with two stops are refused, while leaving out all the lists passes as 0 scans.
    const size_t scans = d.ScanStartElevation.size();
    RequireLength(r, "ScanStopElevation", d.ScanStopElevation, scans);
    RequireLength(r, "ScanElevationStep", d.ScanElevationStep, scans);
    RequireLength(r, "ScanStartAzimuth", d.ScanStartAzimuth, scans);
    RequireLength(r, "ScanStopAzimuth", d.ScanStopAzimuth, scans);
    RequireLength(r, "ScanAzimuthStep", d.ScanAzimuthStep, scans);
    RequireLength(r, "ScanSamples", d.ScanSamples, scans);
    if (scans > 200) r.fail("ScanStartElevation", "holds more than 200 scans");
    r.list("FrameStartScan", d.FrameStartScan);
    r.list("FrameStopScan", d.FrameStopScan);
    r.list("FrameRepetitions", d.FrameRepetitions);
    const size_t frames = d.FrameStartScan.size();
    RequireLength(r, "FrameStopScan", d.FrameStopScan, frames);
    RequireLength(r, "FrameRepetitions", d.FrameRepetitions, frames);
    if (frames > 200) r.fail("FrameStartScan", "holds more than 200 frames");
    if (d.ScanMode == 1 && (scans == 0 || frames == 0))
        r.fail("ScanMode", "1 needs at least one scan and one frame");

    r.integer("SatTrackPeriod", d.SatTrackPeriod);
    r.flag("SatStartAtOnce", d.SatStartAtOnce);
    r.integer("SatPrn", d.SatPrn);
    r.flag("SatAllVisible", d.SatAllVisible);
    r.real("SatMinElevation", d.SatMinElevation);
    r.real("SatAzimuthMin", d.SatAzimuthMin);
    r.real("SatAzimuthMax", d.SatAzimuthMax);
    r.real("SatReserved", d.SatReserved);
    r.flag("SatExternalTrigger", d.SatExternalTrigger);

    r.real("AstroLowestStart", d.AstroLowestStart);
    r.real("AstroLowestStop", d.AstroLowestStop);
    r.integer("AstroCalInterval", d.AstroCalInterval);
    r.flag("AstroStartBySun", d.AstroStartBySun);
    r.flag("AstroStopBySun", d.AstroStopBySun);
    r.integer("AstroObject", d.AstroObject);
    r.real("FixedStarRa", d.FixedStarRa);
    r.real("FixedStarDec", d.FixedStarDec);
    r.real("OnOffOffset", d.OnOffOffset);
    r.flag("OnOffEnabled", d.OnOffEnabled);
}

// Values are kept even when their calibration is off; the builder then writes the zero flag and
// drops them.
void ReadCalibrations(FieldReader& r, MdfDescription& d) {
    r.flag("RelCalEnabled", d.RelCalEnabled);
    r.integer("RelCalPeriod", d.RelCalPeriod);
    r.integer("RelCalTriggerMode", d.RelCalTriggerMode);
    r.integer("RelCalIntTime", d.RelCalIntTime);
    r.flag("NoiseCalEnabled", d.NoiseCalEnabled);
    r.integer("NoiseCalPeriod", d.NoiseCalPeriod);
    r.integer("NoiseCalTriggerMode", d.NoiseCalTriggerMode);
    r.integer("NoiseCalLogFile", d.NoiseCalLogFile);
    r.integer("NoiseCalReceiver1", d.NoiseCalReceiver1);
    r.integer("NoiseCalReceiver2", d.NoiseCalReceiver2);
}

void ReadSkyTip(FieldReader& r, MdfDescription& d) {
    r.flag("SkyTipEnabled", d.SkyTipEnabled);
    r.integer("SkyTipBand1Enabled", d.SkyTipBand1Enabled);
    r.integer("SkyTipBand2Enabled", d.SkyTipBand2Enabled);
    r.list("SkyTipAngles", d.SkyTipAngles);
    if (d.SkyTipAngles.size() > 20) r.fail("SkyTipAngles", "holds more than 20 angles");
    if (d.SkyTipEnabled && d.SkyTipAngles.empty())
        r.fail("SkyTipAngles", "must hold at least one angle when SkyTipEnabled is set");
    r.real("SkyTipAzimuth", d.SkyTipAzimuth);
    // Both keys set the same field, so with both present the code would silently win over the
    // seconds.
    if (r.has("SkyTipPeriode") && r.has("SkyTipPeriodCode"))
        r.fail("SkyTipPeriode", "and SkyTipPeriodCode exclude each other");
    int32_t period = 0;
    if (r.has("SkyTipPeriode")) {
        r.integer("SkyTipPeriode", period);
        // The index in the table is the code: 1200 s is found at position 2, so SkyTipPeriodCode
        // becomes 2. A value between two periods, such as 900, is refused and not rounded.
        const auto* it = std::find(MDF_SKY_TIP_PERIODS.begin(), MDF_SKY_TIP_PERIODS.end(), period);
        if (it == MDF_SKY_TIP_PERIODS.end())
            r.fail("SkyTipPeriode", "must be one of 300, 600, 1200, 1800, 3600, 7200, 21600, "
                                    "43200, 86400");
        d.SkyTipPeriodCode = int32_t(it - MDF_SKY_TIP_PERIODS.begin());
    }
    r.integer("SkyTipPeriodCode", d.SkyTipPeriodCode);
    r.flag("SkyTipReference", d.SkyTipReference);
    for (size_t k = 0; k < MDF_SKY_TIP_SWITCH_NAMES.size(); ++k)
        r.integer(MDF_SKY_TIP_SWITCH_NAMES[k], d.SkyTipSwitches[k]);
    r.pair("MAZenitThresh", d.MAZenitThresh);
    r.pair("MAVariaThresh", d.MAVariaThresh);
    r.pair("MAChiThresh", d.MAChiThresh);
    r.pair("MACorrThresh", d.MACorrThresh);
    r.integer("StopRepeatMode", d.StopRepeatMode);
    r.flag("SmoothingHS", d.SmoothingHS);
    r.integer("TpblPeriode", d.TpblPeriode);
}

// This also makes the table mandatory: a missing key leaves it empty, and size is at least 1 here.
void ReadTmrTable(FieldReader& t, const char* key, std::vector<float>& table, size_t size) {
    t.list(key, table);
    if (table.size() != size)
        t.fail(key, "must hold AngsTmr x FTmr = " + std::to_string(size) + " values");
}

// Without the key HasTmr stays false and the builder writes a single 0 word. Once present, the
// block must hold its axes, offsets and SensorLTmr; a missing RetTypeTmr means 0.
void ReadTmr(FieldReader& r, MdfDescription& d) {
    if (!r.has("Tmr")) return;
    d.HasTmr = true;
    FieldReader t(r.object("Tmr"), "Tmr");
    MdfTmrModel& m = d.Tmr;
    t.integer("RetTypeTmr", m.RetTypeTmr);
    t.list("FTmr", m.FTmr);
    t.list("AngsTmr", m.AngsTmr);
    // Both lengths are checked before they are multiplied, which bounds a table at 50 * 20 = 1000
    // values. With 2 frequencies and 3 angles each table must hold 6.
    if (m.FTmr.empty() || m.FTmr.size() > 50) t.fail("FTmr", "must hold 1..50 frequencies");
    if (m.AngsTmr.empty() || m.AngsTmr.size() > 20) t.fail("AngsTmr", "must hold 1..20 angles");
    const size_t size = m.FTmr.size() * m.AngsTmr.size();
    ReadTmrTable(t, "OffsetTmr", m.OffsetTmr, size);
    auto readTables = [&](const char* key, std::array<std::vector<float>, 3>& out) {
        if (!t.has(key)) t.fail(key, "is missing");
        const nlohmann::json& v = t.object(key);
        if (!v.is_array() || v.size() != 3) t.fail(key, "must hold three tables");
        for (size_t l = 0; l < 3; ++l) {
            // FieldReader works on objects, so each inner array is wrapped under the key "table".
            // The wrapper is a named local because the reader keeps a reference to it. The path
            // passed in makes an error start with "Tmr.SensorLTmr[1].table".
            const nlohmann::json item = {{"table", v[l]}};
            FieldReader table(item, std::string("Tmr.") + key + "[" + std::to_string(l) + "]");
            ReadTmrTable(table, "table", out[l], size);
        }
    };
    readTables("SensorLTmr", m.SensorLTmr);
    // SensorQTmr is required with RetTypeTmr 1 and refused otherwise, because the builder would
    // drop it without notice.
    if (m.RetTypeTmr == 1)
        readTables("SensorQTmr", m.SensorQTmr);
    else if (t.has("SensorQTmr"))
        t.fail("SensorQTmr", "is only stored with RetTypeTmr 1");
    t.finish();
}

void ReadRecording(FieldReader& r, MdfDescription& d) {
    r.flag("DetectorVoltageRecording", d.DetectorVoltageRecording);
    r.pair("SLZenitThresh", d.SLZenitThresh);
    r.pair("SLVariaThresh", d.SLVariaThresh);
    r.pair("SLChiThresh", d.SLChiThresh);
    r.pair("SLCorrThresh", d.SLCorrThresh);
    r.real("ConstIrrElevation", d.ConstIrrElevation);
    r.flag("IrrMirrorEnabled", d.IrrMirrorEnabled);
    r.flag("SkyTipAverager", d.SkyTipAverager);
    r.integer("AveragerDepth", d.AveragerDepth);
    r.integer("DataQualityManagement", d.DataQualityManagement);
    r.flag("RemoveInterferences", d.RemoveInterferences);
    r.flag("SkydipByRainflag", d.SkydipByRainflag);
    r.flag("BlowerAlwaysOn", d.BlowerAlwaysOn);
    r.flag("SkydipsOnlyAtNight", d.SkydipsOnlyAtNight);
    r.list("RetrievalNames", d.RetrievalNames);
    if (d.RetrievalNames.size() > 100) r.fail("RetrievalNames", "holds more than 100 names");
    // list() does not look for NUL as text() does, so the names are checked here.
    for (const std::string& name : d.RetrievalNames)
        if (name.size() > 99 || name.find('\0') != std::string::npos)
            r.fail("RetrievalNames", "'" + name + "' is longer than 99 characters or holds NUL");
    r.flag("BlHumidityRetrieval", d.BlHumidityRetrieval);
    r.flag("BlTemperatureRetrieval", d.BlTemperatureRetrieval);
    r.list("BlScanAngles", d.BlScanAngles);
    // This limits the description; whether the angles fit into one upload frame is tested
    // separately in the builder.
    if (d.BlScanAngles.size() > 80) r.fail("BlScanAngles", "holds more than 80 angles");
}

} // namespace

// The groups fill separate fields, so their order does not change the result, but finish() has to
// stay last or it would refuse valid keys.
MdfDescription ParseMdfDescription(const nlohmann::json& json) {
    MdfDescription d;
    FieldReader r(json, "definition");
    r.text("Name", d.Name);
    if (d.Name.size() > 99) r.fail("Name", "is longer than 99 characters");
    ReadProducts(r, d);
    ReadTimeAndStorage(r, d);
    ReadScan(r, d);
    ReadCalibrations(r, d);
    ReadSkyTip(r, d);
    ReadTmr(r, d);
    ReadRecording(r, d);
    r.finish();
    return d;
}

MdfBatchDescription ParseMdfBatchDescription(const nlohmann::json& json) {
    MdfBatchDescription batch;
    FieldReader r(json, "batch");
    r.text("BatchFileName", batch.BatchFileName);
    if (batch.BatchFileName.size() > 255) r.fail("BatchFileName", "is longer than 255 bytes");
    r.integer("BatchRepetitions", batch.BatchRepetitions);
    if (!r.has("Definitions")) r.fail("Definitions", "is missing");
    const auto& list = r.object("Definitions");
    if (!list.is_array() || list.empty() || list.size() > 100)
        r.fail("Definitions", "must be an array of 1..100 definitions");
    for (size_t i = 0; i < list.size(); ++i) {
        // Adds the position, counted from 0, to the message: a fault in the third definition reads
        // "Definitions[2]: definition.StoreData must be 0 or 1".
        try {
            batch.Definitions.push_back(ParseMdfDescription(list[i]));
        } catch (const MdfDescriptionError& e) {
            throw MdfDescriptionError("Definitions[" + std::to_string(i) + "]: " + e.what());
        }
    }
    r.finish();
    return batch;
}

} // namespace qrvhost
