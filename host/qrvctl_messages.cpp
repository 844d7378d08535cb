// qrvctl messages: the operator's messages waiting on the instrument (I8, I9).
#include "host/lib/operator_messages.h"
#include "host/qrvctl_command.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace qrvhost {

namespace {

// Empties the instrument's list of waiting messages: it asks whether one waits, fetches it, prints
// it and asks again, so a message that arrives meanwhile is printed too. With --json each message
// is a JSON object on its own line, and an empty list prints nothing.
int ReadMessages(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("messages takes no arguments");
    InstrumentClient& client = session.client();
    int count = 0;
    while (MessageWaiting(client)) {
        const OperatorMessage m = NextMessage(client);
        ++count;
        if (session.options().json) {
            nlohmann::ordered_json j{{"code", m.code}};
            if (m.code == MESSAGE_TEXT) j["text"] = m.text;
            // Codes 101 to 999 take their number from value, codes from 1001 up from count; both
            // appear under the same key.
            if (m.code > 100 && m.code < 1000) j["value"] = m.value;
            if (m.code > 1000) j["value"] = m.count;
            session.out() << j.dump() << "\n";
        } else {
            session.out() << DescribeOperatorMessage(m) << "\n";
        }
    }
    if (count == 0 && !session.options().json) session.out() << "no messages\n";
    return 0;
}

const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"messages", "",
                        "the operator's messages waiting on the instrument (I8, I9)",
                        ReadMessages}),
};

} // namespace

} // namespace qrvhost
