/*
 * Decodes the instrument's status reply into a StatusBlock and presents it as JSON or as readable
 * lines. Decoding is one sequential pass in which some bytes, such as the motor drive and GPS
 * flags, decide whether later fields exist, so the order of the reads is the message layout.
 * Fields that were not sent stay empty optionals, become null in the JSON and vanish from the
 * text. The text is built from the JSON, so a field added there shows up in both.
 */
#include "host/status_block.h"
#include "host/byte_reader.h"
#include "host/instrument_time.h"
#include "host/latin1_text.h"

#include <cstdio>

namespace qrvhost {

namespace {

// Reads a count byte and then that many 16-bit values, each divided by the factor. With factor
// 100, a count of 2 followed by 2224 and 3140 gives 22.24 and 31.4; a count of 0 gives an empty
// list.
std::vector<double> ScaledList(ByteReader& r, const char* countField, const char* valueField,
                               double factor) {
    const uint8_t n = r.u8(countField);
    std::vector<double> values;
    for (uint8_t i = 0; i < n; ++i)
        values.push_back(r.i16(valueField) / factor);
    return values;
}

// The text of the bytes up to their first NUL.
std::string Latin1ToUtf8(std::span<const uint8_t> bytes) {
    // JSON text has to be UTF-8, and the library's dump throws by default on other bytes, so the
    // name is converted before it is stored.
    std::string text;
    for (uint8_t b : bytes) {
        if (b == 0) break;
        AppendLatin1(&text, b);
    }
    return text;
}

} // namespace

// Each read moves the reader on, so a field cannot be reordered or skipped without misreading
// everything behind it.
StatusBlock DecodeStatusBlock(std::span<const uint8_t> reply) {
    ByteReader r(reply, "status block");
    StatusBlock s;
    s.radiometerType = r.u8("RadiometerType");
    s.calibrationFileStatus = r.u8("CalibrationFileStatus");
    s.secondIrr = r.u8("SecondIrr");
    s.irrMotorDrive = r.u8("IrrMotorDrive");
    // This byte is sent only for the value 1, whereas IrrOk further down follows any non-zero
    // value. The two conditions are not interchangeable.
    if (s.irrMotorDrive == 1) s.irrMirrorEnabled = r.u8("IrrMirrorEnabled");
    s.reserved = r.i32("reserved");
    s.clockResponding = r.u8("ClockResponding");
    s.receiversPresent = r.u8("receivers present");
    s.currentTime = r.u32("CurrentTime");
    const uint8_t nameLength = r.u8("RadiometerName length");
    // All nameLength bytes are consumed even if a NUL ends the text early, so the next read starts
    // at ProgramVersion.
    const auto name = r.bytes(nameLength, "RadiometerName");
    s.radiometerName = Latin1ToUtf8(name);
    // The version travels as hundredths: 912 becomes 9.12.
    s.programVersion = r.i16("ProgramVersion") / 100.0;
    s.programBuild = r.u8("ProgramBuild");
    s.gpsPresent = r.u8("GpsPresent");
    // Without GPS the position bytes are missing from the reply, and both optionals stay empty.
    if (s.gpsPresent == 1) {
        s.longitude = r.f32("Longitude");
        s.latitude = r.f32("Latitude");
    }
    s.acquisitionBoardResponding = r.u8("acquisition board responding");
    s.elevationOk = r.u8("ElevationOk");
    s.infraredRadiometers = r.u8("infrared radiometers");
    s.azimuthPresent = r.u8("AzimuthPresent");
    // Present for this one radiometer type only, so radiometerType must have been read by now.
    if (s.radiometerType == SECOND_MIRROR_AXIS_TYPE) s.extAxisOk = r.u8("ExtAxisOk");
    if (s.irrMotorDrive != 0) s.irrOk = r.u8("IrrOk");
    s.weatherStationPresent = r.u8("WeatherStationPresent");
    s.receiverTemp1 = r.i16("ReceiverTemp1") / 100.0;
    s.receiverTemp2 = r.i16("ReceiverTemp2") / 100.0;
    s.targetSensorTemp = r.i16("TargetSensorTemp") / 100.0;
    s.secondAmbientSensor = r.u8("SecondAmbientSensor");
    // The second sensor's temperature directly follows its flag, before the drifts.
    if (s.secondAmbientSensor != 0) s.targetSensorTemp2 = r.i16("TargetSensorTemp2") / 100.0;
    s.receiverTempDrift1 = r.i16("ReceiverTempDrift1") / 1000.0;
    s.receiverTempDrift2 = r.i16("ReceiverTempDrift2") / 1000.0;
    s.statusWord = r.u32("StatusWord");
    s.airTemperature = r.i16("AirTemperature") / 100.0;
    // Pressures above 655 hPa times 50 exceed a signed 16-bit value; the field is unsigned.
    s.metPressure = r.u16("MetPressure") / 50.0;
    s.relativeHumidity = r.i16("RelativeHumidity") / 100.0;
    s.windSpeed = r.i16("WindSpeed") / 100.0;
    // Directions above 327.67 degrees times 100 exceed a signed 16-bit value: unsigned too.
    s.windDirection = r.u16("WindDirection") / 100.0;
    s.freeDiskKB = r.i32("free disk space");
    s.currentElevation = r.i16("CurrentElevation") / 100.0;
    s.currentIrrAngle = r.i16("CurrentIrrAngle") / 100.0;
    // Azimuth is in fiftieths of a degree, unlike the two angles before it: 360 degrees is 18000,
    // while 36000 hundredths would not fit a signed 16-bit value.
    s.currentAzimuth = r.i16("CurrentAzimuth") / 50.0;
    // The array's size fixes how many bytes are read, and HARDWARE_CONFIG_NAMES must have a name
    // for each, in the same order.
    for (size_t i = 0; i < s.hardwareConfig.size(); ++i)
        s.hardwareConfig[i] = r.u8(HARDWARE_CONFIG_NAMES[i]);
    for (double& offset : s.frequencyOffsets)
        offset = r.i16("frequency offset") / 1000.0;
    // The three lists have variable length, and each brings its own count byte, so each starts
    // where the previous one ended.
    s.receiver1Frequencies = ScaledList(r, "C1", "receiver 1 frequency", 100.0);
    s.receiver2Frequencies = ScaledList(r, "C2", "receiver 2 frequency", 100.0);
    s.irrWavelengths = ScaledList(r, "IrrCount", "IrrWavelengths", 100.0);
    // Checked after the last list, so that surplus bytes, a sign of a different layout, do not
    // pass unnoticed.
    r.expectEnd();
    return s;
}

nlohmann::ordered_json StatusBlockToJson(const StatusBlock& s) {
    nlohmann::ordered_json j;
    // Writes null for an empty optional instead of leaving the key out, so the JSON has the same
    // keys for every instrument. Both branches are wrapped because the conditional operator needs
    // one common type.
    auto optional = [&j](const char* name, const auto& value) {
        j[name] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    };
    j["RadiometerType"] = s.radiometerType;
    j["CalibrationFileStatus"] = s.calibrationFileStatus;
    j["SecondIrr"] = s.secondIrr;
    j["IrrMotorDrive"] = s.irrMotorDrive;
    optional("IrrMirrorEnabled", s.irrMirrorEnabled);
    j["Reserved"] = s.reserved;
    j["ClockResponding"] = s.clockResponding;
    j["ReceiversPresent"] = s.receiversPresent;
    j["CurrentTime"] = s.currentTime;
    // Derived from CurrentTime rather than read from the reply; the raw count stays beside it.
    j["CurrentTimeUtc"] = FormatCalendar(InstrumentTimeToCalendar(s.currentTime));
    j["RadiometerName"] = s.radiometerName;
    j["ProgramVersion"] = s.programVersion;
    j["ProgramBuild"] = s.programBuild;
    j["GpsPresent"] = s.gpsPresent;
    optional("Longitude", s.longitude);
    optional("Latitude", s.latitude);
    j["AcquisitionBoardResponding"] = s.acquisitionBoardResponding;
    j["ElevationOk"] = s.elevationOk;
    j["InfraredRadiometers"] = s.infraredRadiometers;
    j["AzimuthPresent"] = s.azimuthPresent;
    optional("ExtAxisOk", s.extAxisOk);
    optional("IrrOk", s.irrOk);
    j["WeatherStationPresent"] = s.weatherStationPresent;
    j["ReceiverTemp1"] = s.receiverTemp1;
    j["ReceiverTemp2"] = s.receiverTemp2;
    j["TargetSensorTemp"] = s.targetSensorTemp;
    j["SecondAmbientSensor"] = s.secondAmbientSensor;
    optional("TargetSensorTemp2", s.targetSensorTemp2);
    j["ReceiverTempDrift1"] = s.receiverTempDrift1;
    j["ReceiverTempDrift2"] = s.receiverTempDrift2;
    j["StatusWord"] = s.statusWord;
    j["AirTemperature"] = s.airTemperature;
    j["MetPressure"] = s.metPressure;
    j["RelativeHumidity"] = s.relativeHumidity;
    j["WindSpeed"] = s.windSpeed;
    j["WindDirection"] = s.windDirection;
    j["FreeDiskKB"] = s.freeDiskKB;
    j["CurrentElevation"] = s.currentElevation;
    j["CurrentIrrAngle"] = s.currentIrrAngle;
    j["CurrentAzimuth"] = s.currentAzimuth;
    // Kept as a nested object, which FormatStatusBlock recognises and flattens.
    nlohmann::ordered_json config;
    for (size_t i = 0; i < s.hardwareConfig.size(); ++i)
        config[HARDWARE_CONFIG_NAMES[i]] = s.hardwareConfig[i];
    j["HardwareConfig"] = config;
    j["FrequencyOffsets"] = s.frequencyOffsets;
    j["Receiver1Frequencies"] = s.receiver1Frequencies;
    j["Receiver2Frequencies"] = s.receiver2Frequencies;
    j["IrrWavelengths"] = s.irrWavelengths;
    return j;
}

// Goes through the JSON so that names and order match it; the ordered JSON type keeps the order of
// insertion.
std::string FormatStatusBlock(const StatusBlock& s) {
    std::string text;
    const nlohmann::ordered_json fields = StatusBlockToJson(s);
    for (const auto& [name, value] : fields.items()) {
        if (value.is_null()) continue; // a field the instrument does not send in this set-up
        if (value.is_object()) {
            // Each entry gets its own line with a dotted name, such as "HardwareConfig." followed
            // by the entry's name.
            for (const auto& [inner, v] : value.items())
                text += name + "." + inner + ": " + v.dump() + "\n";
            continue;
        }
        // dump would put quotes around a string and escape it, so strings are taken out as they
        // are.
        std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
        if (name == "StatusWord") {
            char hex[16];
            // The status word is shown as eight hex digits so that single bits can be read off: 18
            // appears as 0x00000012.
            std::snprintf(hex, sizeof hex, "0x%08X", s.statusWord);
            shown = hex;
        }
        text += name + ": " + shown + "\n";
    }
    return text;
}

} // namespace qrvhost
