/*
 * Splits a received Telnet byte stream into data, negotiations and sub-negotiations, and builds
 * such messages for sending. Each byte moves the parser one step: feed handles the current state,
 * afterIac the byte that follows an IAC, and both hand results straight to the sink. State,
 * pending verb and collected sub-negotiation are members, so a command may be cut between two
 * feeds.
 */
#include "host/telnet_codec.h"

namespace qrvhost {

using namespace telnet;

void TelnetParser::feed(std::span<const uint8_t> bytes, TelnetSink& sink) {
    for (uint8_t b : bytes) {
        switch (state_) {
        case State::Data:
            if (b == IAC)
                state_ = State::Iac;
            else
                sink.onData(b);
            break;
        case State::Iac:
            afterIac(b, sink);
            break;
        case State::Verb:
            state_ = State::Data;
            sink.onNegotiation(verb_, b);
            break;
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < MAX_SUBNEGOTIATION) {
                sub_.push_back(b);
            } else {
                // The rest is swallowed up to IAC SE and the message is then dropped whole; a
                // truncated one is not passed on.
                subOverflow_ = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) {
                state_ = State::Sub;
                if (sub_.size() < MAX_SUBNEGOTIATION)
                    sub_.push_back(IAC);
                else
                    subOverflow_ = true;
            } else if (b == SE) {
                state_ = State::Data;
                if (!subOverflow_ && !sub_.empty()) sink.onSubnegotiation(sub_);
            } else {
                // IAC <command> inside a sub-negotiation: the sub-negotiation is malformed and
                // dropped; the command stands on its own.
                afterIac(b, sink);
            }
            break;
        }
    }
}

void TelnetParser::afterIac(uint8_t byte, TelnetSink& sink) {
    switch (byte) {
    case IAC:
        state_ = State::Data;
        sink.onData(IAC);
        break;
    case WILL:
    case WONT:
    case DO:
    case DONT:
        verb_ = byte;
        state_ = State::Verb;
        break;
    case SB:
        sub_.clear();
        subOverflow_ = false;
        state_ = State::Sub;
        break;
    default: // NOP, a stray SE and the other two-byte commands carry nothing for us
        state_ = State::Data;
        break;
    }
}

void AppendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data) {
    for (uint8_t b : data) {
        out.push_back(b);
        if (b == IAC) out.push_back(IAC);
    }
}

// The option is not doubled even if it equals IAC, as the Verb state takes the next byte as it is.
std::vector<uint8_t> NegotiationBytes(uint8_t verb, uint8_t option) {
    return {IAC, verb, option};
}

std::vector<uint8_t> SubnegotiationBytes(uint8_t option, std::span<const uint8_t> body) {
    std::vector<uint8_t> out = {IAC, SB};
    const uint8_t opt[1] = {option};
    // Between SB and SE the receiver looks for IAC everywhere, so the option is escaped like the
    // body: option 2C with body 01 FF gives FF FA 2C 01 FF FF FF F0.
    AppendEscaped(out, opt);
    AppendEscaped(out, body);
    out.push_back(IAC);
    out.push_back(SE);
    return out;
}

} // namespace qrvhost
