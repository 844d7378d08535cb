// qrvctl sunscan: runs the instrument's sun scan and prints every point's voltages, the Sun's
// azimuth at each point and where the voltages peaked.
#include "host/lib/sun_scan_client.h"
#include "host/link_error.h"
#include "host/qrvctl_command.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>

namespace qrvhost {

namespace {

// Starts a scan, collects its points one after another by polling, and asks for the Sun's azimuths
// only after the last point. The status block is read before the scan starts because its frequency
// lists give the channel counts needed to decode a point. Text output shows each point as it
// arrives, while JSON output is held back and written as one object at the end. The peak is then
// looked up in the collected points and set against the Sun's azimuth of the same index.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
// A point includes a move of the antenna: allow for the slowest axis.
constexpr auto POINT_TIMEOUT = std::chrono::seconds(180);

double NumberArgument(const std::string& text, const char* what) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text has to be caught separately, since strtod then leaves end at the terminator
    // just as after a complete number.
    if (text.empty() || *end != '\0')
        throw UsageError(std::string(what) + " '" + text + "' is no number");
    return value;
}

// Repeats O3 until the reply is marked ready. The deadline starts afresh for each point, so a scan
// of 10 points may wait up to about 30 minutes in all.
SunScanPoint WaitForPoint(InstrumentClient& client, int n1, int n2) {
    const auto deadline = std::chrono::steady_clock::now() + POINT_TIMEOUT;
    for (;;) {
        const SunScanPoint point = DecodeSunScanPoint(client.request('O', '3'), n1, n2);
        if (point.ready) return point;
        // Checked after the reply is decoded, so a point that turns up in the last poll is still
        // taken.
        if (std::chrono::steady_clock::now() > deadline)
            throw LinkError("no sun scan point within " + std::to_string(POINT_TIMEOUT.count()) +
                            " s");
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

int SunScan(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("sunscan takes RANGE and POINTS");
    const double range = NumberArgument(args[0], "range");
    const double points = NumberArgument(args[1], "points");
    // The negated form also refuses "nan", which strtod accepts and for which both comparisons are
    // false.
    if (!(range > 0 && range <= 360)) throw UsageError("the range is 0 to 360 degrees");
    // The limits come first, so a value such as 1e12 never reaches the conversion to int. 12.5
    // differs from int(12.5), which is 12, and is refused.
    if (points < 1 || points > 3600 || points != int(points))
        throw UsageError("the number of points is 1 to 3600");
    InstrumentClient& client = session.client();
    const StatusBlock status = client.readStatus();
    const int n1 = int(status.receiver1Frequencies.size());
    const int n2 = int(status.receiver2Frequencies.size());
    client.request('O', '2', EncodeSunScanRequest(float(range), int32_t(points)));
    std::vector<SunScanPoint> measured;
    for (int i = 0; i < int(points); ++i) {
        measured.push_back(WaitForPoint(client, n1, n2));
        if (!session.options().json) {
            const SunScanPoint& p = measured.back();
            char line[64];
            std::snprintf(line, sizeof line, "point %d  el %6.1f  az %6.1f  V", i + 1, p.elevation,
                          p.azimuth);
            session.out() << line;
            for (double v : p.volts) {
                std::snprintf(line, sizeof line, " %.4f", v);
                session.out() << line;
            }
            // The flush in endl shows the point while the scan is still going on.
            session.out() << std::endl;
        }
    }
    const std::vector<double> sun = DecodeSunScanAzimuths(client.request('O', '4'));
    // The point where the first channel (the most transparent one) peaks, and its azimuth
    // relative to the Sun's there.
    size_t best = 0;
    // There is at least one point, so index 0 exists. The strict comparison keeps the first of
    // equal peaks: 0.8, 1.2, 1.2 gives best = 1, printed as point 2.
    for (size_t i = 0; i < measured.size(); ++i)
        if (!measured[i].volts.empty() && measured[i].volts[0] > measured[best].volts[0]) best = i;
    // A peak at 182.5 with the Sun at 181.0 gives 1.5, positive where the peak has the larger
    // azimuth. With no Sun azimuth for that index the offset is 0.0.
    const double offset = best < sun.size() ? measured[best].azimuth - sun[best] : 0.0;
    if (session.options().json) {
        nlohmann::json out = {{"points", nlohmann::json::array()}, {"sun_azimuths", sun}};
        for (const SunScanPoint& p : measured)
            out["points"].push_back(
                {{"elevation", p.elevation}, {"azimuth", p.azimuth}, {"volts", p.volts}});
        out["peak"] = {
            {"point", best + 1}, {"azimuth", measured[best].azimuth}, {"offset_from_sun", offset}};
        session.out() << out.dump(2) << "\n";
        return 0;
    }
    session.out() << "sun azimuth at each point:";
    for (double a : sun)
        session.out() << " " << a;
    char line[128];
    std::snprintf(line, sizeof line,
                  "\npeak at point %zu, azimuth %.1f, %.1f degrees from the Sun's azimuth\n",
                  best + 1, measured[best].azimuth, offset);
    session.out() << line;
    return 0;
}

const QrvctlRegistration registration(
    {"sunscan", "RANGE POINTS",
     "sun scan (O2) across RANGE degrees of azimuth in POINTS points; prints each point's "
     "voltages (O3), the Sun's azimuths (O4) and the peak; --json for JSON",
     SunScan});

} // namespace

} // namespace qrvhost
