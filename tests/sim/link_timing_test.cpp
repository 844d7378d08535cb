// The host link's timing: each idle stretch of the line goes to the side that acted at its end.
#include "sim/link_timing.h"
#include <gtest/gtest.h>

namespace {

// Event times are given in nanoseconds, so the cases write them as microseconds times US.
constexpr uint64_t US = 1000;
constexpr uint64_t BYTE = 87 * US;

using Input = sim::LinkTiming::HostInput;

// Wall times of a host action: the endpoint sent at `prompt` us, the answer arrived at
// `arrival` us.
Input Wall(int64_t prompt, int64_t arrival) {
    // The braces take the arrival first, the reverse of this function's parameters. Only the
    // difference matters to the cases: Wall(1000, 1030) is a round trip of 30 us.
    return Input{arrival * int64_t(US), prompt * int64_t(US)};
}

TEST(LinkTiming, IdleTimeGoesToWhoeverActedAtItsEnd) {
    struct Case {
        const char* name;
        // A plain function pointer, so a case's lambda can capture nothing; US and BYTE are usable
        // because they are constants.
        void (*record)(sim::LinkTiming&);
        // Designated initialisers must keep the struct's order of declaration. Fields a case
        // leaves out are compared too.
        sim::LinkTiming::Breakdown expected;
    };
    const Case cases[] = {
        {"the instrument's own bytes with its waits between them",
         [](sim::LinkTiming& t) {
             // The bytes fill 0 to 87 us and 89 to 176 us, so the gap of 2 us lies between bytes.
             // The line change at 179 us adds 3 us of steps and ends the window.
             t.instrumentByte(0, BYTE);
             t.instrumentByte(BYTE + 2 * US, 2 * BYTE + 2 * US);
             t.instrumentLines(2 * BYTE + 5 * US);
         },
         {.windowNs = 2 * BYTE + 5 * US,
          .busyNs = 2 * BYTE,
          .instrumentBetweenBytesNs = 2 * US,
          .instrumentStepsNs = 3 * US,
          .instrumentBytes = 2,
          .instrumentLineChanges = 1}},
        {"a host byte acknowledged: the instrument's reaction after the byte's end",
         [](sim::LinkTiming& t) {
             // The host acted last before this idle stretch, so its 4 us count as the instrument's
             // reaction, not as its steps.
             t.hostByte(0, 0, BYTE, {});
             t.instrumentLines(BYTE + 4 * US);
         },
         {.windowNs = BYTE + 4 * US,
          .busyNs = BYTE,
          .instrumentReactionNs = 4 * US,
          .hostBytes = 1,
          .instrumentLineChanges = 1}},
        {"the host's answer: its round trip on the wall clock, the rest the endpoint's",
         [](sim::LinkTiming& t) {
             t.instrumentLines(0);
             // Of the 100 us since the instrument's change, the wall clock gives the host 30; the
             // endpoint gets the other 70.
             t.hostLines(100 * US, Wall(1000, 1030));
         },
         {.windowNs = 100 * US,
          .hostNs = 30 * US,
          .endpointNs = 70 * US,
          .instrumentLineChanges = 1,
          .hostLineChanges = 1}},
        {"a round trip longer than the stretch is cut to it",
         [](sim::LinkTiming& t) {
             t.instrumentLines(0);
             t.hostLines(20 * US, Wall(1000, 1050));
         },
         {.windowNs = 20 * US,
          .hostNs = 20 * US,
          .instrumentLineChanges = 1,
          .hostLineChanges = 1}},
        {"two host actions in a row: the second's time counts from the first's arrival",
         [](sim::LinkTiming& t) {
             t.instrumentLines(0);
             // Both answers share the prompt at 1000. The first splits its 40 us into 30 for the
             // host and 10 for the endpoint; the second splits its 20 us into 1045 - 1030 = 15 and
             // 5. Counting the second from the prompt again would charge the first 30 us twice.
             t.hostLines(40 * US, Wall(1000, 1030));
             t.hostLines(60 * US, Wall(1000, 1045));
         },
         {.windowNs = 60 * US,
          .hostNs = 45 * US,
          .endpointNs = 15 * US,
          .instrumentLineChanges = 1,
          .hostLineChanges = 2}},
        {"an answer whose arrival is not known is all the host's",
         [](sim::LinkTiming& t) {
             t.instrumentLines(0);
             t.hostLines(40 * US, {});
         },
         {.windowNs = 40 * US,
          .hostNs = 40 * US,
          .instrumentLineChanges = 1,
          .hostLineChanges = 1}},
        {"a byte recorded when it ended still counts from its start, and overlapping bytes "
         "of both sides are busy once",
         [](sim::LinkTiming& t) {
             t.hostLines(0, {});
             // The calls are not in order of time: this byte is recorded before the line change at
             // 5 us. The bytes cover 10 to 97 us and 50 to 137 us, together 127 us busy. The 10
             // idle us before them split at the line change, 5 to each side.
             t.hostByte(10 * US, 10 * US, 10 * US + BYTE, {});
             t.instrumentLines(5 * US);
             t.instrumentByte(50 * US, 50 * US + BYTE); // reported at its end
         },
         {.windowNs = 50 * US + BYTE,
          .busyNs = 40 * US + BYTE,
          .instrumentStepsNs = 0,
          .instrumentReactionNs = 5 * US,
          .hostNs = 5 * US,
          .instrumentBytes = 1,
          .hostBytes = 1,
          .instrumentLineChanges = 1,
          .hostLineChanges = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LinkTiming t;
        t.start();
        c.record(t);
        const auto b = t.breakdown();
        EXPECT_EQ(b.windowNs, c.expected.windowNs);
        EXPECT_EQ(b.busyNs, c.expected.busyNs);
        EXPECT_EQ(b.instrumentBetweenBytesNs, c.expected.instrumentBetweenBytesNs);
        EXPECT_EQ(b.instrumentStepsNs, c.expected.instrumentStepsNs);
        EXPECT_EQ(b.instrumentReactionNs, c.expected.instrumentReactionNs);
        EXPECT_EQ(b.hostNs, c.expected.hostNs);
        EXPECT_EQ(b.endpointNs, c.expected.endpointNs);
        EXPECT_EQ(b.instrumentBytes, c.expected.instrumentBytes);
        EXPECT_EQ(b.hostBytes, c.expected.hostBytes);
        EXPECT_EQ(b.instrumentLineChanges, c.expected.instrumentLineChanges);
        EXPECT_EQ(b.hostLineChanges, c.expected.hostLineChanges);
        // Busy and idle time must fill the window exactly, with no overlap or remainder.
        EXPECT_EQ(b.busyNs + b.idleNs(), b.windowNs);
    }
}

TEST(LinkTiming, RecordsOnlyBetweenStartAndStop) {
    sim::LinkTiming t;
    // Neither this event nor the one at 90 us may count. The window runs from the first recorded
    // event to the last, 10 to 30 us.
    t.instrumentLines(0);
    t.start();
    t.instrumentLines(10 * US);
    t.hostLines(30 * US, {});
    t.stop();
    t.instrumentLines(90 * US);
    const auto b = t.breakdown();
    EXPECT_EQ(b.windowNs, 20 * US);
    EXPECT_EQ(b.instrumentLineChanges, 1u);
    EXPECT_EQ(b.hostLineChanges, 1u);
    t.start(); // a new measurement forgets the old one
    EXPECT_EQ(t.breakdown().windowNs, 0u);
    // Searching backwards from position 0 can match only there, so this tests how the report
    // begins.
    EXPECT_EQ(t.report().rfind("window_ns=0 busy_ns=0 ", 0), 0u) << t.report();
}

} // namespace
