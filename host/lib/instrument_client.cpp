/*
 * Turns typed requests into exchanges on the frame link. An exchange runs through request():
 * command frame, follow-up frames, follow-up message, then the reply, which a decoder turns into a
 * value. The setters check their arguments before anything is sent. setBaudRateByLines bypasses
 * request() and works through the six-wire link itself.
 */
#include "host/instrument_client.h"
#include "host/byte_reader.h"
#include "host/link_error.h"
#include "host/six_wire_link.h"

#include <algorithm>

namespace qrvhost {

bool IsSupportedBaudRate(int rate) {
    static const int rates[] = {50,   75,   110,  150,  300,   600,   1200,  1800,  2000,
                                2400, 4800, 7200, 9600, 19200, 38400, 57600, 115200};
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

uint32_t DecodeTimeReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "time reply");
    const uint32_t t = r.u32("CurrentTime");
    r.expectEnd();
    return t;
}

Bytes InstrumentClient::request(char letter, char sub, std::span<const uint8_t> parameters,
                                ReplyKind reply, const std::vector<Bytes>& followUpFrames,
                                std::span<const uint8_t> followUpMessage) {
    Bytes command = {uint8_t(letter), uint8_t(sub)};
    command.insert(command.end(), parameters.begin(), parameters.end());
    link_.sendFrame(command);
    for (const Bytes& frame : followUpFrames)
        link_.sendFrame(frame);
    // An empty message splits into no segments, so nothing is sent here for commands without one.
    link_.sendSegmented(followUpMessage);
    switch (reply) {
    case ReplyKind::None:
        return {};
    case ReplyKind::Frame:
        return link_.receiveFrame();
    case ReplyKind::Segmented:
        return link_.receiveSegmented();
    }
    return {};
}

Bytes InstrumentClient::request(char letter, char sub, std::span<const uint8_t> parameters) {
    // Only the reply kind is taken from the table. A command with a follow-up needs the longer
    // overload, since none is sent here.
    return request(letter, sub, parameters, ShapeOfCommand(letter, sub).reply);
}

uint32_t InstrumentClient::readTime() {
    return DecodeTimeReply(request('A', '3'));
}

StatusBlock InstrumentClient::readStatus() {
    return DecodeStatusBlock(request('B', '2'));
}

void InstrumentClient::setClock(const CalendarTime& t) {
    if (t.year < 2000 || t.year > 2255 || !CalendarToInstrumentTime(t))
        throw LinkError("the instrument's clock takes dates from 2001 to 2255, not " +
                        FormatCalendar(t));
    // The year travels as one byte counted from 2000, so 2024 is sent as 24.
    const uint8_t fields[6] = {uint8_t(t.year - 2000), uint8_t(t.month),  uint8_t(t.day),
                               uint8_t(t.hour),        uint8_t(t.minute), uint8_t(t.second)};
    request('C', '6', fields, ReplyKind::None);
}

void InstrumentClient::setBaudRate(int rate) {
    if (!IsSupportedBaudRate(rate))
        throw LinkError("the instrument's port has no setting for " + std::to_string(rate) +
                        " baud");
    const uint32_t r = uint32_t(rate);
    // Lowest byte first: 9600 is hex 2580 and goes out as 80 25 00 00.
    const Bytes value = {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)};
    request('B', '1', {}, ReplyKind::None, {value});
    // The value frame itself still travels at the old rate, so the host's port may change only
    // after request() has returned.
    if (mode_ == CableMode::SixWire) link_.port().setBaudRate(rate);
}

void InstrumentClient::setBaudRateByLines(int rate) {
    if (mode_ != CableMode::SixWire)
        throw LinkError("the baud-rate change on the handshake lines needs the six-wire cable");
    if (!IsSupportedBaudRate(rate))
        throw LinkError("the instrument's port has no setting for " + std::to_string(rate) +
                        " baud");
    // The cast is unchecked; the mode test above is all that ensures the link is a SixWireLink.
    static_cast<SixWireLink&>(link_).changeBaudRateByLines(uint32_t(rate));
}

} // namespace qrvhost
