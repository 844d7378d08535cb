// qrvctl commands of the instrument's clock: time (A3) and set-time (C6).
#include "host/qrvctl_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace qrvhost {

namespace {

int ReadTime(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("time takes no arguments");
    // The first client() call opens the link, so the argument check stands before it.
    const uint32_t t = session.client().readTime();
    const std::string utc = FormatCalendar(InstrumentTimeToCalendar(t));
    if (session.options().json)
        session.out() << nlohmann::ordered_json{{"CurrentTime", t}, {"CurrentTimeUtc", utc}}.dump()
                      << "\n";
    else
        session.out() << utc << " (" << t << ")\n";
    return 0;
}

int SetTime(QrvctlSession& session, const std::vector<std::string>& args) {
    CalendarTime t = HostClockUtc();
    if (!args.empty()) {
        std::string text = args[0];
        // An unquoted date and time arrive as two arguments and are joined again with a blank, the
        // form ParseCalendar gets for a quoted one.
        if (args.size() == 2) text += " " + args[1];
        // More than two arguments are not parsed at all; the empty result leads to the same usage
        // error as a bad date.
        const auto parsed = args.size() <= 2 ? ParseCalendar(text) : std::nullopt;
        if (!parsed) throw UsageError("'" + text + "' is no date YYYY-MM-DD[ HH:MM:SS]");
        t = *parsed;
    }
    session.client().setClock(t);
    session.out() << "clock set to " << FormatCalendar(t) << "\n";
    return 0;
}

// The constructors run at program start and put the commands into the registry; nothing refers to
// the array by name.
const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"time", "", "the instrument's time (A3), UTC", ReadTime}),
    QrvctlRegistration({"set-time", "[YYYY-MM-DD[ HH:MM:SS]]",
                        "set the instrument's clock (C6); default the host's clock in UTC",
                        SetTime}),
};

} // namespace

} // namespace qrvhost
