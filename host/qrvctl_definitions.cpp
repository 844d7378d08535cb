// qrvctl commands of measurement definitions and settings: upload (J7, F7, J9), batch (F8),
// start (J8), config (D7, DA), scaling (D8, D9), recovery (E6, E7, E8), logging (N6, N7) and
// position (O7).
#include "host/byte_reader.h"
#include "host/lib/instrument_settings.h"
#include "host/lib/mdf_upload_client.h"
#include "host/qrvctl_command.h"

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

namespace qrvhost {

namespace {

// Without --json each top-level entry gets a line of its own; dump() leaves strings quoted and
// prints nested objects as compact JSON.
void PrintJson(QrvctlSession& session, const nlohmann::ordered_json& j) {
    if (session.options().json)
        session.out() << j.dump(2) << "\n";
    else
        for (const auto& item : j.items())
            session.out() << item.key() << " = " << item.value().dump() << "\n";
}

// Reads and checks the whole description before session.client() is first called, so a file that
// fails the checks neither opens the link nor changes the instrument.
int Upload(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("upload takes one batch description (JSON)");
    std::ifstream in(args[0]);
    if (!in) throw UsageError("cannot read '" + args[0] + "'");
    MdfBatchDescription batch;
    try {
        batch = ParseMdfBatchDescription(nlohmann::json::parse(in));
        // Called for its checks alone; the result is dropped.
        BuildJ7Upload(batch); // every part must fit its frame before anything is sent
    } catch (const nlohmann::json::exception& e) {
        // Covers broken JSON syntax as well as missing keys or wrong types the library reports. As
        // a UsageError it ends with status 2 and names the file.
        throw UsageError(args[0] + ": " + e.what());
    } catch (const MdfDescriptionError& e) {
        throw UsageError(args[0] + ": " + e.what());
    }
    UploadMdfBatch(session.client(), batch);
    session.out() << "uploaded " << batch.Definitions.size() << " definition"
                  << (batch.Definitions.size() == 1 ? "" : "s") << " ("
                  << InstrumentBatchFileName(batch) << "), batch repeated "
                  << batch.BatchRepetitions << " time" << (batch.BatchRepetitions == 1 ? "" : "s")
                  << "\n";
    return 0;
}

int ShowBatch(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("batch takes no arguments");
    // F8 is read as a segmented reply, unlike the single-frame replies of D7, D8 and E8.
    const BatchListing listing =
        DecodeBatchListing(session.client().request('F', '8', {}, ReplyKind::Segmented));
    if (session.options().json) {
        session.out() << nlohmann::ordered_json{{"BatchFileName", listing.BatchFileName},
                                                {"MdfNames", listing.Names}}
                             .dump(2)
                      << "\n";
        return 0;
    }
    session.out() << "batch file: " << listing.BatchFileName << "\n";
    // Definitions are numbered from 1 in the text, so Names[0] is shown as MDF1; the JSON form is
    // a plain array without numbers.
    for (size_t i = 0; i < listing.Names.size(); ++i)
        session.out() << "MDF" << i + 1 << ": " << listing.Names[i] << "\n";
    return 0;
}

int Start(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("start takes no arguments");
    // No reply is asked for, so the message below says only that the request went out, not that a
    // measurement is running.
    session.client().request('J', '8', {}, ReplyKind::None);
    session.out() << "measurement requested\n";
    return 0;
}

// Both forms begin by reading the present configuration with D7. For set this is needed because DA
// writes the whole settings block: the named fields are changed in the copy just read, and the
// others go back as they came.
int Config(QrvctlSession& session, const std::vector<std::string>& args) {
    // get stands alone, while set needs at least one NAME=VALUE; a bare set would otherwise write
    // the block back unchanged.
    if (args.empty() || (args[0] != "get" && args[0] != "set") ||
        (args[0] == "get" && args.size() != 1) || (args[0] == "set" && args.size() < 2))
        throw UsageError("config get | config set NAME=VALUE...");
    HardwareConfigReply config =
        DecodeHardwareConfigReply(session.client().request('D', '7', {}, ReplyKind::Frame));
    if (args[0] == "get") {
        PrintJson(session, HardwareConfigToJson(config));
        return 0;
    }
    try {
        // Assignments are applied from left to right to the local copy. A bad one throws before DA
        // is sent, so either the whole list is written or none of it.
        for (size_t i = 1; i < args.size(); ++i)
            SetHardwareConfigField(config.Settings, args[i]);
    } catch (const SettingError& e) {
        throw UsageError(e.what());
    }
    // Only the Settings part of the D7 reply goes back, as the parameters of the command.
    session.client().request('D', 'A', config.Settings, ReplyKind::None);
    session.out() << "hardware configuration written\n";
    return 0;
}

// Works like Config: D8 reads all the scaling, set changes the named fields in that copy, and D9
// writes it back whole, so fields not named keep their values.
int Scaling(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.empty() || (args[0] != "get" && args[0] != "set") ||
        (args[0] == "get" && args.size() != 1) || (args[0] == "set" && args.size() < 2))
        throw UsageError("scaling get | scaling set NAME=VALUE... (F0..F11, Block.Offset, ...)");
    SensorScalingSettings scaling =
        DecodeSensorScalingReply(session.client().request('D', '8', {}, ReplyKind::Frame));
    if (args[0] == "get") {
        PrintJson(session, SensorScalingToJson(scaling));
        return 0;
    }
    // As in Config, a SettingError on one assignment leaves the instrument untouched, because D9
    // comes after the loop.
    try {
        for (size_t i = 1; i < args.size(); ++i)
            SetSensorScalingField(scaling, args[i]);
    } catch (const SettingError& e) {
        throw UsageError(e.what());
    }
    // The parameters stay empty here; the encoded scaling travels in the last argument, a list
    // with one element, whereas Config sends its settings as parameters.
    session.client().request('D', '9', {}, ReplyKind::None, {EncodeSensorScalingFrame(scaling)});
    session.out() << "sensor scaling written\n";
    return 0;
}

// on and off send their command and then go on to the same E8 query as status, so what is printed
// is the state the instrument reports, not the one asked for.
int Recovery(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off" && args[0] != "status"))
        throw UsageError("recovery on|off|status");
    if (args[0] == "on") session.client().request('E', '6', {}, ReplyKind::None);
    if (args[0] == "off") session.client().request('E', '7', {}, ReplyKind::None);
    const Bytes reply = session.client().request('E', '8', {}, ReplyKind::Frame);
    // The reply must be a single 32-bit integer with nothing after it, which expectEnd checks.
    ByteReader r(reply, "recovery state");
    const int32_t active = r.i32("RecoveryActive");
    r.expectEnd();
    // JSON passes the number on as received, while the text form shows any nonzero value as on.
    if (session.options().json)
        session.out() << nlohmann::ordered_json{{"RecoveryActive", active}}.dump() << "\n";
    else
        session.out() << "recovery " << (active ? "on" : "off") << "\n";
    return 0;
}

int Logging(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
        throw UsageError("logging on|off");
    // N6 switches the logs on and N7 off. Nothing is read back, so the message repeats the request
    // rather than a reported state.
    session.client().request('N', args[0] == "on" ? '6' : '7', {}, ReplyKind::None);
    session.out() << "logging " << args[0] << "\n";
    return 0;
}

// Takes longitude first, then latitude, and sends them in that order as two 4-byte floats.
int Position(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("position LONGITUDE LATITUDE (degrees, east and north)");
    float values[2];
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        values[i] = std::strtof(args[size_t(i)].c_str(), &end);
        // For empty text strtof leaves end at the terminator, just as after a complete number, so
        // emptiness needs a test of its own.
        if (*end != '\0' || args[size_t(i)].empty())
            throw UsageError("'" + args[size_t(i)] + "' is no angle in degrees");
    }
    // The longitude range takes in both common conventions, -180..180 and 0..360. The value is
    // sent as given: -10 and 350 mean the same meridian but go out as different numbers.
    if (values[0] < -180.0f || values[0] > 360.0f || values[1] < -90.0f || values[1] > 90.0f)
        throw UsageError("the longitude takes -180..360 and the latitude -90..90 degrees");
    // Longitude fills bytes 0 to 3 and latitude bytes 4 to 7. memcpy keeps the host's own float
    // layout and byte order.
    Bytes parameters(8);
    std::memcpy(parameters.data(), &values[0], 4);
    std::memcpy(parameters.data() + 4, &values[1], 4);
    session.client().request('O', '7', parameters, ReplyKind::None);
    session.out() << "station position set\n";
    return 0;
}

// Each entry gives name, arguments, summary and handler. The arguments text also appears in the
// usage line main prints after a UsageError, so it has to follow the checks in the handler.
const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"upload", "FILE.json",
                        "upload a batch of measurement definitions (J7), its names (F7) and "
                        "repetitions (J9)",
                        Upload}),
    QrvctlRegistration({"batch", "", "the batch of definitions on the instrument (F8)", ShowBatch}),
    QrvctlRegistration({"start", "", "start the uploaded definitions (J8)", Start}),
    QrvctlRegistration({"config", "get | set NAME=VALUE...",
                        "the hardware configuration (D7, DA) by setting name", Config}),
    QrvctlRegistration({"scaling", "get | set NAME=VALUE...",
                        "the sensor scaling (D8, D9): flags F0..F11, Block.Offset, Block.Scale, "
                        "Humidity.C1..C4",
                        Scaling}),
    QrvctlRegistration(
        {"recovery", "on|off|status", "automatic recovery after a restart (E6, E7, E8)", Recovery}),
    QrvctlRegistration({"logging", "on|off", "the diagnostic logs (N6, N7)", Logging}),
    QrvctlRegistration(
        {"position", "LONGITUDE LATITUDE", "set the station position (O7)", Position}),
};

} // namespace

} // namespace qrvhost
