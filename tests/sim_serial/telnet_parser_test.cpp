// The Telnet parser on streams split at every point.
#include "sim/telnet_parser.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each callback becomes one line of text in a single list, so comparing two vectors checks the
// values and also the order in which data, negotiations and commands interleave.
class Recorder : public sim::TelnetSink {
  public:
    void onData(uint8_t b) override { events.push_back("data " + std::to_string(b)); }
    void onNegotiation(uint8_t verb, uint8_t option) override {
        events.push_back("neg " + std::to_string(verb) + " " + std::to_string(option));
    }
    void onSubnegotiation(uint8_t option, const uint8_t* value, size_t n) override {
        std::string e = "sb " + std::to_string(option) + ":";
        for (size_t i = 0; i < n; ++i)
            e += " " + std::to_string(value[i]);
        events.push_back(e);
    }
    void onCommand(uint8_t c) override { events.push_back("cmd " + std::to_string(c)); }
    std::vector<std::string> events;
};

const std::vector<uint8_t> STREAM = {
    'a', 255, 255, 'b',                                         // a doubled IAC is one data byte
    255, 251, 44,                                               // WILL COM-PORT
    255, 250, 44,  1,   0,   0,   255, 255, 255, 255, 255, 240, // SET-BAUDRATE 65535
    255, 241,                                                   // NOP
    13,  0,   13,  10,                                          // no NVT translation
    255, 250, 44,  5,   255, 253, 3, // IAC DO inside SB: SB dropped, DO counts
    255, 250, 44,  7,   255, 240,    // a poll with no value
    255, 240,                        // SE outside a sub-negotiation
    'z'};

// In the second message the four 255s before 255 240 collapse to two value bytes, hence 0 0 255
// 255. The stray 255 240 leaves no event, and the final 'z' (122) shows that the parser is back to
// plain data after it.
const std::vector<std::string> EXPECTED = {
    "data 97",   "data 255", "data 98", "neg 251 44", "sb 44: 1 0 0 255 255",
    "cmd 241",   "data 13",  "data 0",  "data 13",    "data 10",
    "neg 253 3", "sb 44: 7", "data 122"};

TEST(TelnetParser, EverySplitOfTheStreamGivesTheSameEvents) {
    // Both ends are included, so at split 0 and at STREAM.size() one of the two calls gets an
    // empty block, which must change nothing.
    for (size_t split = 0; split <= STREAM.size(); ++split) {
        SCOPED_TRACE(split);
        sim::TelnetParser parser;
        Recorder r;
        parser.feed(STREAM.data(), split, r);
        parser.feed(STREAM.data() + split, STREAM.size() - split, r);
        EXPECT_EQ(r.events, EXPECTED);
        // The stream ends on a plain data byte, so no command may still be open.
        EXPECT_FALSE(parser.midCommand());
    }
    sim::TelnetParser parser;
    Recorder r;
    // One byte per call cuts inside every sequence at once, where the loop above makes a single
    // cut per run.
    for (uint8_t b : STREAM)
        parser.feed(&b, 1, r);
    EXPECT_EQ(r.events, EXPECTED);
}

TEST(TelnetParser, OverlongSubnegotiationIsDroppedWhole) {
    std::vector<uint8_t> s = {255, 250, 44, 0};
    // With this many value bytes not even a shortened event may come out. The short message behind
    // it must still arrive, so the parser has to find the closing 255 240 while it discards.
    s.insert(s.end(), 200, 'x');
    s.insert(s.end(), {255, 240, 255, 250, 44, 6, 255, 240, 'k'});
    sim::TelnetParser parser;
    Recorder r;
    parser.feed(s.data(), s.size(), r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"sb 44: 6", "data 107"}));
}

TEST(TelnetParser, ResetForgetsAHalfCommand) {
    // Breaks off inside a sub-negotiation, after option 44, the code 1 and one value byte.
    const std::vector<uint8_t> half = {255, 250, 44, 1, 0};
    const std::vector<uint8_t> next = {'q', 255, 253, 0};
    sim::TelnetParser parser;
    Recorder r;
    parser.feed(half.data(), half.size(), r);
    EXPECT_TRUE(parser.midCommand());
    parser.reset();
    // Without the reset 'q' would count as another value byte of the open message instead of data.
    parser.feed(next.data(), next.size(), r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"data 113", "neg 253 0"}));
}

} // namespace
