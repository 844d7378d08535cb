/*
 * Runs a byte-at-a-time state machine that hands each finished item to the sink. All progress is
 * kept in members, so a command may begin in one feed call and end in the next. Sub-negotiation
 * bytes gather in sub_ until IAC SE, while plain data is passed on at once.
 */
#include "sim/telnet_parser.h"
#include "sim/telnet_codes.h"

namespace sim {

using namespace telnet;

void TelnetParser::reset() {
    state_ = State::Data;
    sub_.clear();
    subOverflow_ = false;
}

// A command byte after IAC, outside a sub-negotiation or cutting one short.
void TelnetParser::command(uint8_t code, TelnetSink& sink) {
    switch (code) {
    case WILL:
    case WONT:
    case DO:
    case DONT:
        // The verb is kept until its option byte arrives, perhaps in a later feed.
        verb_ = code;
        state_ = State::Verb;
        return;
    case SB:
        sub_.clear();
        subOverflow_ = false;
        state_ = State::Sub;
        return;
    case SE: // no sub-negotiation open
        state_ = State::Data;
        return;
    default:
        state_ = State::Data;
        sink.onCommand(code);
        return;
    }
}

void TelnetParser::feed(const uint8_t* bytes, size_t n, TelnetSink& sink) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        switch (state_) {
        case State::Data:
            if (b == IAC)
                state_ = State::Iac;
            else
                sink.onData(b);
            break;
        case State::Iac:
            // A doubled IAC stands for one data byte of 255.
            if (b == IAC) {
                state_ = State::Data;
                sink.onData(IAC);
            } else {
                command(b, sink);
            }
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
                // Excess bytes are discarded but still scanned, so the closing IAC SE is found and
                // the stream stays in step.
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
                // The first byte is the option: 44 1 0 0 37 128 is delivered as option 44 with
                // five value bytes. An empty or overlong one is skipped.
                if (!sub_.empty() && !subOverflow_)
                    sink.onSubnegotiation(sub_[0], sub_.data() + 1, sub_.size() - 1);
                sub_.clear();
            } else {
                // IAC <command> inside a sub-negotiation: the sub-negotiation is malformed and
                // dropped; the command counts.
                sub_.clear();
                // command picks the next state, so IAC WILL leads on to Verb and IAC SB opens a
                // fresh sub-negotiation.
                command(b, sink);
            }
            break;
        }
    }
}

} // namespace sim
