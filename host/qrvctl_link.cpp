// qrvctl commands of the link itself: baud (B1 or the handshake lines) and raw (any command).
#include "host/qrvctl_command.h"

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>

namespace qrvhost {

namespace {

// Both handlers turn command-line words into one operation of session.client() and report on
// session.out(). Arguments are checked in full before the client is used, so a usage mistake sends
// nothing. Baud picks between two ways of changing the rate, while Raw builds a request from a
// letter, a sub-command and hex bytes, taking the reply kind from ShapeOfCommand unless told
// otherwise. The table at the end ties the command names to the handlers.
int Baud(QrvctlSession& session, const std::vector<std::string>& args) {
    bool lines = false;
    std::string rateText;
    for (const std::string& a : args) {
        if (a == "--lines")
            lines = true;
        else if (rateText.empty())
            rateText = a;
        else
            throw UsageError("one rate only");
    }
    char* end = nullptr;
    const long rate = std::strtol(rateText.c_str(), &end, 10);
    // Empty text needs its own test, as strtol then leaves end on the terminating '\0'. "9600x"
    // stops at 'x' and is refused.
    if (rateText.empty() || *end != '\0' || !IsSupportedBaudRate(int(rate)))
        throw UsageError("'" + rateText + "' is no rate of the instrument's port");
    InstrumentClient& client = session.client();
    if (lines)
        client.setBaudRateByLines(int(rate));
    else
        client.setBaudRate(int(rate));
    // In two-wire mode the link does not move to the new rate, so the hint to reconnect with
    // --baud would be wrong there.
    if (client.mode() == CableMode::TwoWire)
        session.out() << "baud rate " << rate
                      << " stored; the two-wire link stays at 115200 baud\n";
    else
        session.out() << "baud rate " << rate << "; use --baud " << rate << " from now on\n";
    return 0;
}

// "raw B 2" yields letter 'B', sub '2' and no parameters.
int Raw(QrvctlSession& session, const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<ReplyKind> reply;
    std::vector<Bytes> thenFrames;
    Bytes thenMessage;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures i by reference: taking a value also advances the loop, so the value is not
        // looked at again as an option.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--reply") {
            reply = ParseReplyKind(next());
            if (!reply) throw UsageError("--reply takes none, frame or seg");
        } else if (a == "--then") {
            thenFrames.push_back(ParseHexBytes(next()));
        } else if (a == "--then-seg") {
            // A repeated --then-seg replaces the earlier message, whereas --then frames add up in
            // order.
            thenMessage = ParseHexBytes(next());
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2 || positional.size() > 3 || positional[0].size() != 1 ||
        positional[1].size() != 1)
        throw UsageError("raw needs a command letter, a sub-command and optional hex parameters");
    const char letter = positional[0][0], sub = positional[1][0];
    const Bytes parameters = positional.size() == 3 ? ParseHexBytes(positional[2]) : Bytes{};
    // The letter and the sub-command take two bytes of the frame's data.
    if (parameters.size() + 2 > MAX_FRAME_DATA) throw UsageError("too many parameter bytes");
    for (const Bytes& f : thenFrames)
        if (f.size() > MAX_FRAME_DATA) throw UsageError("a --then frame holds at most 251 bytes");
    const CommandShape shape = ShapeOfCommand(letter, sub);
    const ReplyKind kind = reply ? *reply : shape.reply;
    // Only a note: the request still goes out. It uses std::cerr to stay apart from the reply on
    // session.out().
    if ((shape.followUp == FollowUp::Frame || shape.followUp == FollowUp::Frames) &&
        thenFrames.empty())
        std::cerr << "qrvctl raw: note: " << letter << sub
                  << " expects a further frame from the host (--then HEX)\n";
    if (shape.followUp == FollowUp::Segmented && thenMessage.empty())
        std::cerr << "qrvctl raw: note: " << letter << sub
                  << " expects a segmented message from the host (--then-seg HEX)\n";
    const Bytes answer =
        session.client().request(letter, sub, parameters, kind, thenFrames, thenMessage);
    // JSON output appears even for ReplyKind::None; the hex form then prints nothing.
    if (session.options().json) {
        session.out() << nlohmann::json{{"reply", answer}}.dump() << "\n";
    } else if (kind != ReplyKind::None) {
        session.out() << HexBytes(answer) << "\n";
    }
    return 0;
}

const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"baud", "RATE [--lines]",
                        "change the link's baud rate (B1; --lines: on the handshake lines)", Baud}),
    QrvctlRegistration(
        {"raw", "LETTER SUB [HEX] [--reply none|frame|seg] [--then HEX]... [--then-seg HEX]",
         "send any command; prints the reply's bytes in hex (reply kind from the command "
         "table unless --reply)",
         Raw}),
};

} // namespace

} // namespace qrvhost
