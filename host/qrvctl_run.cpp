// qrvctl commands of a running measurement: halt (K1), resume (K2), stop (K3), end-definition
// (O5), calibrate relative|noise|tip (F4, F5, F6), run-state (V3, F9) and poll (A2, A4).
#include "host/byte_reader.h"
#include "host/instrument_time.h"
#include "host/poll_message.h"
#include "host/qrvctl_command.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace qrvhost {

namespace {

// Controls and observes a running measurement. Halt, resume, stop and end-definition share one
// routine that sends a request without data and awaits no reply, so their closing line says that
// the request went out, not that the instrument acted on it. The run state is read from two framed
// replies, each of which must be consumed to its end. Polling builds a decoding context from the
// status block once and hands the same context to each decode that follows.
int Simple(QrvctlSession& session, const std::vector<std::string>& args, const char* name,
           char letter, char sub, const char* done) {
    if (!args.empty()) throw UsageError(std::string(name) + " takes no arguments");
    session.client().request(letter, sub, {}, ReplyKind::None);
    session.out() << done << "\n";
    return 0;
}

int Calibrate(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("calibrate relative | noise | tip");
    // Zero marks an unknown word. It cannot clash with a real choice, because those are the
    // characters '4' to '6' and not small numbers.
    char sub = 0;
    if (args[0] == "relative") sub = '4';
    if (args[0] == "noise") sub = '5';
    if (args[0] == "tip") sub = '6';
    if (sub == 0) throw UsageError("calibrate relative | noise | tip, not '" + args[0] + "'");
    // No reply is awaited, hence the wording "requested" in the line printed next.
    session.client().request('F', sub, {}, ReplyKind::None);
    session.out() << args[0] << " calibration requested\n";
    return 0;
}

int RunState(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("run-state takes no arguments");
    const Bytes v3 = session.client().request('V', '3', {}, ReplyKind::Frame);
    // The fields are read in the order they have in the reply, a signed mode and then an unsigned
    // start time. Swapping the two reads would swap their values without an error, as both are 32
    // bits wide.
    ByteReader r(v3, "V3 reply");
    const int32_t mode = r.i32("OperatingMode");
    const uint32_t start = r.u32("start time");
    r.expectEnd();
    // A request of its own, so the run may move on between the V3 and the F9 reply.
    const Bytes f9 = session.client().request('F', '9', {}, ReplyKind::Frame);
    ByteReader index(f9, "F9 reply");
    const int32_t running = index.i32("CurrentMdfIndex");
    index.expectEnd();
    if (session.options().json) {
        session.out() << nlohmann::ordered_json{{"operatingMode", mode},
                                                {"startTime", start},
                                                {"definitionIndex", running}}
                             .dump(2)
                      << "\n";
        return 0;
    }
    // The index counts from 0 and a negative one means that no definition runs: 0 prints as
    // "definition: 1" and -1 as "none". JSON keeps the raw index and the raw start time.
    session.out() << "mode: " << mode
                  << "\nstart time: " << FormatCalendar(InstrumentTimeToCalendar(start))
                  << "\ndefinition: "
                  << (running < 0 ? std::string("none") : std::to_string(running + 1)) << "\n";
    return 0;
}

// Full selects the request and follow the loop; slave leaves the requests alone and only sets the
// role with which the replies are decoded.
struct PollOptions {
    bool full = false, follow = false, slave = false;
};

// Flags may come in any order and may be repeated. The usage text names --json as well, but that
// one is read from the session's options and not accepted here.
PollOptions ParsePollOptions(const std::vector<std::string>& args) {
    PollOptions o;
    for (const std::string& a : args) {
        if (a == "--full")
            o.full = true;
        else if (a == "--follow")
            o.follow = true;
        else if (a == "--slave")
            o.slave = true;
        else
            throw UsageError("poll [--full] [--follow] [--slave] [--json], not '" + a + "'");
    }
    return o;
}

// Both requests bring a segmented reply for the same decoder, so callers need not know which one
// was sent.
PollMessage PollOnce(QrvctlSession& session, PollContext& context, bool full) {
    return DecodePollMessage(
        session.client().request('A', full ? '4' : '2', {}, ReplyKind::Segmented), context);
}

// Polls once a second and prints a line per new brightness-temperature block, until a run
// that was seen has ended.
int Follow(QrvctlSession& session, PollContext& context, bool full) {
    // Set once a complete message shows a mode other than 0. Without it, following an instrument
    // that is still idle would end at the first poll.
    bool running = false;
    auto next = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        // Only the first poll can be the full one; all later ones use A2.
        const PollMessage m = PollOnce(session, context, full && first);
        // JSON gets a line for each message, text only for messages with a brightness block.
        if (session.options().json) {
            session.out() << PollMessageToJson(m).dump() << "\n";
        } else if (m.brightness) {
            session.out() << FormatBrightnessLine(m) << "\n";
        }
        // Lets a reader at the other end of a pipe see the line now and not when a buffer fills.
        session.out().flush();
        if (m.complete && m.operatingMode != 0) running = true;
        // Modes 0, 1, 1, 0 in complete messages end the loop at the fourth. Incomplete messages
        // neither start nor end a run.
        if (m.complete && running && m.operatingMode == 0) return 0;
        // The time advances in fixed steps, so a poll that takes 0.3 s does not stretch the
        // period. After a poll longer than a second the sleep returns at once until the schedule
        // is caught up.
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next); // the host's poll period
    }
}

int Poll(QrvctlSession& session, const std::vector<std::string>& args) {
    const PollOptions o = ParsePollOptions(args);
    // The context needs the status block, so this request precedes the first poll in both modes.
    PollContext context = PollContextFromStatus(
        session.client().readStatus(), o.slave ? InstrumentRole::Slave : InstrumentRole::Master);
    if (o.follow) return Follow(session, context, o.full);
    const PollMessage m = PollOnce(session, context, o.full);
    if (session.options().json)
        session.out() << PollMessageToJson(m).dump(2) << "\n";
    else
        session.out() << FormatPollMessage(m);
    return 0;
}

// The lambda supplies the fixed arguments of Simple, which leaves the two-parameter form that a
// command needs; the three registrations below do the same.
const QrvctlRegistration halt({"halt", "", "hold the running measurement (K1)",
                               [](QrvctlSession& s, const std::vector<std::string>& a) {
                                   return Simple(s, a, "halt", 'K', '1', "measurement halted");
                               }});
const QrvctlRegistration resume({"resume", "", "go on with a halted measurement (K2)",
                                 [](QrvctlSession& s, const std::vector<std::string>& a) {
                                     return Simple(s, a, "resume", 'K', '2', "measurement running");
                                 }});
const QrvctlRegistration stop({"stop", "", "end the run: standby, the definitions deleted (K3)",
                               [](QrvctlSession& s, const std::vector<std::string>& a) {
                                   return Simple(s, a, "stop", 'K', '3', "standby");
                               }});
const QrvctlRegistration
    endDefinition({"end-definition", "", "end the running definition; the batch goes on (O5)",
                   [](QrvctlSession& s, const std::vector<std::string>& a) {
                       return Simple(s, a, "end-definition", 'O', '5', "definition ends");
                   }});
const QrvctlRegistration calibrate({"calibrate", "relative|noise|tip",
                                    "a calibration at the next opportunity (F4, F5, F6)",
                                    Calibrate});
const QrvctlRegistration runState({"run-state", "",
                                   "operating mode, start time and running definition (V3, F9)",
                                   RunState});
const QrvctlRegistration poll({"poll", "[--full] [--follow] [--slave]",
                               "the data poll decoded (A2; --full A4); --follow polls every "
                               "second and prints each brightness-temperature block",
                               Poll});

} // namespace

} // namespace qrvhost
