// The Telnet layer under the COM-PORT option: parsing that survives any split of the stream.
#include "host/telnet_codec.h"

#include <gtest/gtest.h>
#include <string>

namespace qrvhost {
namespace {

using namespace telnet;

// Records what the parser reports, consecutive data bytes as one entry.
class Recorder : public TelnetSink {
  public:
    std::vector<std::string> events;
    void onData(uint8_t b) override {
        if (events.empty() || events.back().rfind("data ", 0) != 0) events.push_back("data ");
        events.back() += Hex(b);
    }
    void onNegotiation(uint8_t verb, uint8_t option) override {
        events.push_back("neg " + Hex(verb) + Hex(option));
    }
    void onSubnegotiation(std::span<const uint8_t> body) override {
        std::string e = "sub ";
        for (uint8_t b : body)
            e += Hex(b);
        events.push_back(e);
    }

  private:
    static std::string Hex(uint8_t b) {
        static const char d[] = "0123456789ABCDEF";
        return {d[b >> 4], d[b & 15]};
    }
};

std::vector<uint8_t> Stream() {
    std::vector<uint8_t> s = {'A', IAC,  IAC, 'B',                // data with an escaped FF
                              IAC, WILL, 44,  IAC, DO,   3,       // negotiations
                              IAC, SB,   44,  107, 0x11, IAC, SE, // a modem-state report
                              IAC, 241,                           // NOP
                              IAC, SB,   44,  1,   0,    0,   IAC,  IAC,
                              IAC, IAC,  IAC, SE,                      // baud 65535
                              'C', IAC,  SB,  44,  5,    IAC, WILL, 1, // malformed: IAC WILL in SB
                              'D', IAC,  SB,  44};
    s.insert(s.end(), 300, 7);                       // a sub-negotiation too long to keep
    s.insert(s.end(), {IAC, SE, 'E', IAC, SE, 'F'}); // a stray SE
    return s;
}

TEST(TelnetParser, ReportsDataNegotiationsAndSubnegotiations) {
    TelnetParser parser;
    Recorder r;
    parser.feed(Stream(), r);
    // The long sub-negotiation and the stray SE leave no trace: D, E and F are one data run.
    const std::vector<std::string> expected = {"data 41FF42", "neg FB2C",         "neg FD03",
                                               "sub 2C6B11",  "sub 2C010000FFFF", "data 43",
                                               "neg FB01",    "data 444546"};
    EXPECT_EQ(r.events, expected);
}

TEST(TelnetParser, GivesTheSameEventsWhereverTheStreamIsSplit) {
    const auto stream = Stream();
    TelnetParser whole;
    Recorder expected;
    whole.feed(stream, expected);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        TelnetParser parser;
        Recorder r;
        parser.feed(std::span(stream).first(cut), r);
        parser.feed(std::span(stream).subspan(cut), r);
        ASSERT_EQ(r.events, expected.events) << "split at " << cut;
    }
    TelnetParser bytewise;
    Recorder r;
    for (uint8_t b : stream)
        bytewise.feed(std::span<const uint8_t>(&b, 1), r);
    EXPECT_EQ(r.events, expected.events) << "byte by byte";
}

TEST(TelnetEncoding, DoublesIacInDataAndInSubnegotiations) {
    std::vector<uint8_t> out;
    AppendEscaped(out, std::vector<uint8_t>{1, IAC, 2, IAC, IAC});
    EXPECT_EQ(out, (std::vector<uint8_t>{1, IAC, IAC, 2, IAC, IAC, IAC, IAC}));
    EXPECT_EQ(SubnegotiationBytes(44, std::vector<uint8_t>{1, 0, 0, 0xFF, 0xFF}),
              (std::vector<uint8_t>{IAC, SB, 44, 1, 0, 0, IAC, IAC, IAC, IAC, IAC, SE}));
    EXPECT_EQ(NegotiationBytes(WILL, 44), (std::vector<uint8_t>{IAC, WILL, 44}));
}

} // namespace
} // namespace qrvhost
