// qrvctl gps: the GPS receiver's time (C9), position and satellites in view (CA), with the
// station position the instrument holds (B2).
#include "host/gps_replies.h"
#include "host/link_error.h"
#include "host/qrvctl_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace qrvhost {

namespace {

// Asks the receiver for its time, then for its satellites, and reads the station's coordinates
// from the status block only when the satellite reply gives a position result of 1. All replies
// are gathered before anything is printed, so a link failure in a later request leaves no partial
// output. A missing time or position stays an empty optional, which comes out as null in JSON and
// as "none" or a left-out bracket in text.
int Gps(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("gps takes no arguments");
    InstrumentClient& client = session.client();
    // Without a time from the receiver the instrument does not reply.
    std::optional<GpsTimeReply> time;
    // Each LinkError here counts as "no time", a broken link included; the next request is not
    // caught and reports that case.
    try {
        time = DecodeGpsTimeReply(client.request('C', '9'));
    } catch (const LinkError&) {
    }
    const GpsSatelliteReply satellites = DecodeGpsSatelliteReply(client.request('C', 'A'));
    std::optional<float> latitude, longitude;
    if (satellites.positionResult == 1) {
        const StatusBlock status = client.readStatus();
        latitude = status.latitude;
        longitude = status.longitude;
    }
    if (session.options().json) {
        nlohmann::ordered_json j;
        // The explicit ordered_json gives the conditional a type to which nullptr converts as a
        // JSON null.
        j["time"] = time ? nlohmann::ordered_json(FormatGpsTime(*time)) : nullptr;
        j["position"] = GpsPositionResultText(satellites.positionResult);
        j["latitude"] = latitude ? nlohmann::ordered_json(*latitude) : nullptr;
        j["longitude"] = longitude ? nlohmann::ordered_json(*longitude) : nullptr;
        j["satellites"] = GpsSatellitesToJson(satellites);
        session.out() << j.dump(2) << "\n";
        return 0;
    }
    std::ostream& out = session.out();
    out << "GPS time:   " << (time ? FormatGpsTime(*time) + " UTC" : "none") << "\n";
    out << "Position:   " << GpsPositionResultText(satellites.positionResult);
    // Both are set together or not at all: 50.5 and 7.25 print as " (50.50000, 7.25000)".
    if (latitude && longitude) {
        char text[64];
        std::snprintf(text, sizeof text, " (%.5f, %.5f)", double(*latitude), double(*longitude));
        out << text;
    }
    out << "\nSatellites: " << satellites.satellites.size() << "\n";
    for (const auto& s : satellites.satellites) {
        char text[64];
        std::snprintf(text, sizeof text, "  PRN %2d  elevation %5.2f  azimuth %6.2f\n", s.prn,
                      s.elevation, s.azimuth);
        out << text;
    }
    return 0;
}

const QrvctlRegistration registration(
    {"gps", "", "GPS time (C9), position and satellites in view (CA); --json for JSON", Gps});

} // namespace

} // namespace qrvhost
