/*
 * Keeps the table of qrvctl's commands and the session they run in. Static registrations fill the
 * table before main starts; main then looks a command up by name and runs it with a session. The
 * session builds transport, frame link and client in that order on first use, each resting on the
 * one before, and takes them down in reverse. The hexadecimal helpers serve the command files.
 */
#include "host/qrvctl_command.h"
#include "host/transport_url.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace qrvhost {

namespace {

// A static inside the function is built at the first call. Registrations in other files run in no
// fixed order, so a map at namespace scope might not exist yet when the first one arrives.
std::map<std::string, QrvctlCommand>& Registry() {
    static std::map<std::string, QrvctlCommand> commands;
    return commands;
}

} // namespace

// The name is copied first because the same emplace call moves the command away. With a duplicate
// name the first registration stays.
QrvctlRegistration::QrvctlRegistration(QrvctlCommand command) {
    const std::string name = command.name;
    Registry().emplace(name, std::move(command));
}

// The pointers stay valid, since a map does not move its elements when others are added.
std::vector<const QrvctlCommand*> QrvctlCommands() {
    std::vector<const QrvctlCommand*> all;
    for (const auto& [name, command] : Registry())
        all.push_back(&command);
    return all;
}

const QrvctlCommand* FindQrvctlCommand(const std::string& name) {
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

QrvctlSession::~QrvctlSession() = default;

// client_ is set last, so when opening fails partway the next call starts again from the
// transport.
InstrumentClient& QrvctlSession::client() {
    if (!client_) {
        if (options_.link.empty()) throw UsageError("--link URL is needed");
        port_ = OpenTransport(options_.link, options_.baudRate);
        link_ = MakeFrameLink(options_.cable, *port_, options_.timeouts);
        client_ = std::make_unique<InstrumentClient>(*link_, options_.cable);
    }
    return *client_;
}

// The client uses the link and the link uses the port, so they go in this order.
void QrvctlSession::disconnect() {
    client_.reset();
    link_.reset();
    port_.reset();
}

// high holds the first digit of a pair, or -1 between bytes: "0a" gives 0, then 0 << 4 | 10 = 10.
// Separators may stand only between whole bytes, so "0 a" is refused. Empty text gives no bytes.
Bytes ParseHexBytes(const std::string& text) {
    Bytes bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == ',') {
            if (high >= 0) throw UsageError("odd number of hex digits in '" + text + "'");
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw UsageError("'" + text + "' is not hex");
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8_t(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) throw UsageError("odd number of hex digits in '" + text + "'");
    return bytes;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace qrvhost
