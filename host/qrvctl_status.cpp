// qrvctl status: the instrument's status block (B2).
#include "host/qrvctl_command.h"

#include <ostream>

namespace qrvhost {

namespace {

// Reads one StatusBlock through the session's client and prints it as JSON indented by two, or as
// text without the json option; a stray argument is refused before the instrument is asked.
int Status(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("status takes no arguments");
    const StatusBlock status = session.client().readStatus();
    if (session.options().json)
        session.out() << StatusBlockToJson(status).dump(2) << "\n";
    else
        session.out() << FormatStatusBlock(status);
    return 0;
}

const QrvctlRegistration
    registration({"status", "", "the instrument's status block (B2); --json for JSON", Status});

} // namespace

} // namespace qrvhost
