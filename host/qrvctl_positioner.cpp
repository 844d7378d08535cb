// qrvctl commands of the mirrors and the azimuth positioner: move elevation|irr ANGLE (H1, FA),
// reference (H7) and azimuth move ANGLE|reference|status (HB, HE, HD). A move runs inside the
// instrument's command handler; qrvctl follows it with G2 until the axes stand still and then
// prints where they are (G3).
#include "host/lib/positioner_client.h"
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

// Checks the arguments, sends the one request that starts a move, waits until the axes which that
// request can move stand still, and prints the state read back afterwards. A bad angle or word
// throws before a move is requested, so a usage error leaves the axes where they were. The mask
// given to WaitUntilStill ties the wait to the request and has to name the axes that the request
// moves.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(200);
// A move that never showed up as moving has ended (or never started) after this long.
constexpr auto START_GRACE = std::chrono::seconds(3);
// Longest move: a full turn of the second axis in portions, or a referencing run.
constexpr auto MOVE_TIMEOUT = std::chrono::seconds(300);

// Accepts a text only when strtod uses it to the end, then checks it against limits that are
// themselves allowed.
double AngleArgument(const std::string& text, double low, double high) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // For an empty text strtod leaves end at the terminator as well, so emptiness needs its own
    // test. "12x" stops at the x and is refused.
    if (text.empty() || *end != '\0') throw UsageError("'" + text + "' is no angle");
    // The message cuts the limits to whole degrees: with -90.5 and 180.5 it says -90 to 180, while
    // 180.3 is still accepted.
    if (value < low || value > high)
        throw UsageError("the angle is " + std::to_string(int(low)) + " to " +
                         std::to_string(int(high)) + " degrees");
    return value;
}

// Polls G2 until the axes of `mask` have moved and stand still again.
void WaitUntilStill(InstrumentClient& client, uint8_t mask) {
    const auto start = std::chrono::steady_clock::now();
    // Tells a finished move from one that has not begun: the first polls after the request may
    // still find the axes at rest.
    bool seenMoving = false;
    for (;;) {
        const MotionReport m = DecodeMotionReport(client.request('G', '2'));
        // Only the flags in the mask count, so some other axis in motion does not hold up the
        // wait.
        const bool moving = (m.flags & mask) != 0;
        seenMoving = seenMoving || moving;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Axes seen moving at 0.4 s and at rest at 2.0 s end the wait at 2.0 s. Axes never seen
        // moving end it at the first poll after more than 3 s, without an error.
        if (!moving && (seenMoving || elapsed > START_GRACE)) return;
        // Only axes still in motion get here after 300 s, since resting ones have returned long
        // before. The error ends the waiting; no stop request is sent.
        if (elapsed > MOVE_TIMEOUT)
            throw LinkError("the axes still move after " + std::to_string(MOVE_TIMEOUT.count()) +
                            " s");
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

void PrintPositions(QrvctlSession& session) {
    // The same mask goes into the request and the decoder, and the four positions are then
    // dereferenced without a test. Asking for fewer axes here would need tests below.
    const AxisPositions p = DecodeAxisPositions(
        session.client().request('G', '3', std::vector<uint8_t>{ALL_AXES}), ALL_AXES);
    if (session.options().json) {
        session.out() << nlohmann::ordered_json{{"Elevation", *p.elevation},
                                                {"SecondAxis", *p.secondAxis},
                                                {"Irr", *p.irr},
                                                {"Azimuth", *p.azimuth}}
                             .dump()
                      << "\n";
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "elevation %.2f  second axis %.2f  IRR %.2f  azimuth %.2f\n",
                  *p.elevation, *p.secondAxis, *p.irr, *p.azimuth);
    session.out() << line;
}

// The first argument picks the request, the limits and the mask together. With a mask that does
// not fit, the wait would watch an axis at rest and return after the grace time while the move
// goes on.
int Move(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("move takes elevation|irr and ANGLE");
    InstrumentClient& client = session.client();
    if (args[0] == "elevation") {
        client.request('H', '1', EncodeAngle(AngleArgument(args[1], -90.5, 180.5)));
        // H1 drives the second axis where there is one, so the wait lasts until the elevation, IRR
        // and second axis flags are all clear.
        WaitUntilStill(client, MOVING_ELEVATION | MOVING_IRR | MOVING_SECOND_AXIS);
    } else if (args[0] == "irr") {
        client.request('F', 'A', EncodeAngle(AngleArgument(args[1], -90.1, 180.1)));
        WaitUntilStill(client, MOVING_IRR);
    } else {
        throw UsageError("move elevation|irr ANGLE");
    }
    PrintPositions(session);
    return 0;
}

int Reference(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("reference takes no arguments");
    session.client().request('H', '7');
    // This shows only that the elevation axis has come to rest; the positions printed next are all
    // that the command reports of the result.
    WaitUntilStill(session.client(), MOVING_ELEVATION);
    PrintPositions(session);
    return 0;
}

void PrintAzimuthReport(QrvctlSession& session, const AzimuthReport& a) {
    if (session.options().json) {
        session.out() << nlohmann::ordered_json{{"Status", a.status},
                                                {"Ready", a.ready()},
                                                {"Referenced", a.referenced()},
                                                {"Azimuth", a.azimuth},
                                                {"PositionCounts", a.positionCounts},
                                                {"FaultCode", a.faultCode},
                                                {"LastArrival", a.lastArrival}}
                             .dump()
                      << "\n";
        return;
    }
    char line[160];
    // A last arrival of 0 prints as "arrived" and every other value as "timed out"; JSON gives the
    // number itself.
    std::snprintf(line, sizeof line,
                  "azimuth %.2f  counts %d  status 0x%02X (%s, %s)  fault 0x%X  last move %s\n",
                  a.azimuth, a.positionCounts, a.status, a.ready() ? "ready" : "not ready",
                  a.referenced() ? "referenced" : "not referenced", unsigned(a.faultCode),
                  a.lastArrival == 0 ? "arrived" : "timed out");
    session.out() << line;
}

int AzimuthCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("azimuth move ANGLE|reference|status");
    InstrumentClient& client = session.client();
    if (args[0] == "move" && args.size() == 2) {
        client.request('H', 'B', EncodeAzimuthAngle(AngleArgument(args[1], 0.0, 365.0)));
        WaitUntilStill(client, MOVING_AZIMUTH);
    } else if (args[0] == "reference" && args.size() == 1) {
        client.request('H', 'E');
        WaitUntilStill(client, MOVING_AZIMUTH);
    } else if (args[0] != "status" || args.size() != 1) {
        // Wrong argument counts end here too, such as "move" without an angle. Only "status" by
        // itself falls through with no request sent so far.
        throw UsageError("azimuth move ANGLE|reference|status");
    }
    // HD closes all three forms, so a move or referencing run that timed out shows in the same
    // report as a plain status query.
    PrintAzimuthReport(session, DecodeAzimuthReport(client.request('H', 'D')));
    return 0;
}

const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"move", "elevation|irr ANGLE",
                        "move the elevation mirror (the second axis where there is one, H1) or "
                        "the IRR mirror (FA) and wait until it stands",
                        Move}),
    QrvctlRegistration(
        {"reference", "", "reference the elevation mirror (H7) and wait until done", Reference}),
    QrvctlRegistration({"azimuth", "move ANGLE|reference|status",
                        "move (HB) or reference (HE) the azimuth positioner, or show its state "
                        "(HD)",
                        AzimuthCommand}),
};

} // namespace

} // namespace qrvhost
