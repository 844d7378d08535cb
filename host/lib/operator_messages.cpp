#include "host/lib/operator_messages.h"
#include "host/byte_reader.h"

#include <cstdio>

namespace qrvhost {

OperatorMessage DecodeOperatorMessage(std::span<const uint8_t> reply) {
    ByteReader r(reply, "message reply");
    OperatorMessage m;
    m.code = r.i16("code");
    if (m.code == MESSAGE_TEXT) {
        const auto rest = r.bytes(r.left(), "text");
        size_t n = 0;
        while (n < rest.size() && rest[n] != 0)
            ++n;
        if (n == rest.size()) throw DecodeError("message reply: text without its terminator");
        m.text.assign(rest.begin(), rest.begin() + long(n));
        return m;
    }
    if (m.code > 100 && m.code < 1000)
        m.value = r.f32("value");
    else if (m.code > 1000)
        m.count = r.i32("value");
    r.expectEnd();
    return m;
}

std::string DescribeOperatorMessage(const OperatorMessage& m) {
    const char* label = "";
    switch (m.code) {
    case 101:
        label = "phase at elevation";
        break;
    case 103:
        label = "frequency 1 (GHz)";
        break;
    case 104:
        label = "frequency 2 (GHz)";
        break;
    case 105:
        label = "integrations";
        break;
    case 106:
        label = "voltage 1 (V)";
        break;
    case 107:
        label = "voltage 2 (V)";
        break;
    case 108:
        label = "repetitions";
        break;
    case 109:
        label = "repetition";
        break;
    case MESSAGE_WAIT_FOR_OPERATOR:
        label = "waiting for the operator";
        break;
    default:
        break;
    }
    char line[200];
    if (m.code == MESSAGE_TEXT)
        std::snprintf(line, sizeof line, "%d %s", m.code, m.text.c_str());
    else if (m.code > 100 && m.code < 1000)
        std::snprintf(line, sizeof line, "%d %s %g", m.code, label, double(m.value));
    else if (m.code > 1000)
        std::snprintf(line, sizeof line, "%d %s %d", m.code, label, m.count);
    else
        std::snprintf(line, sizeof line, "%d", m.code);
    return line;
}

bool MessageWaiting(InstrumentClient& client) {
    const Bytes reply = client.request('I', '8');
    ByteReader r(reply, "message-waiting reply");
    const int32_t waiting = r.i32("waiting");
    r.expectEnd();
    return waiting != 0;
}

OperatorMessage NextMessage(InstrumentClient& client) {
    return DecodeOperatorMessage(client.request('I', '9'));
}

void ContinueCalibration(InstrumentClient& client) {
    client.request('I', 'A', {}, ReplyKind::None);
}

void CancelCalibration(InstrumentClient& client) {
    client.request('L', '1', {}, ReplyKind::None);
}

} // namespace qrvhost
