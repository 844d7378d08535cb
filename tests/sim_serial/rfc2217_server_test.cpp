// The RFC 2217 server at the far end of COM1, driven by a raw TCP client on 127.0.0.1 while the
// instrument side is driven through the UART's ports.
#include "sim/rfc2217_server.h"
#include "sim/uart_registers.h"
#include "sim/world.h"
#include "tests/sim_serial/telnet_test_client.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace sim::uart;
using test::B;
using test::ByteString;
using test::ComPort;
using test::Hex;
using test::TelnetTestClient;

// Connect compares these bytes exactly, so the order of the offers is part of the check as well as
// their content.
const ByteString OFFERS = B({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 253, 44});
// What a stock client sends first, and what the server answers: ECHO refused, COM-PORT agreed
// (WILL 44) and the first modem state report.
const ByteString CLIENT_OPEN =
    B({255, 253, 1, 255, 251, 3, 255, 253, 3, 255, 253, 44, 255, 251, 44});
// The client's WILL 3, DO 3 and WILL 44 get no reply here because they only confirm what OFFERS
// already proposed. DO 1 is refused, and DO 44 is new to the server, so it is agreed.
const ByteString OPEN_ANSWER = B({255, 252, 1, 255, 251, 44, 255, 250, 44, 107, 0, 255, 240});
// A line-state poll and its answer mark the end of an exchange.
const ByteString MARKER = ComPort(6);
// The search for this answer is exact. It matches only while the reported line state is 0x60, so a
// different state would let the exchange run into its time-out.
const ByteString MARKER_ANSWER = B({255, 250, 44, 106, 0x60, 255, 240});

// Holds one world with its server and follows one client's byte stream. A test calls Open first,
// since Connect needs the server pointer, then Connect, and then works in exchanges. The
// instrument side is driven through In and Out on the port bus, the host side through the client's
// socket.
class Rfc2217Test : public testing::Test {
  protected:
    void Open(const char* cable) {
        world.clock.setSpeed(sim::Speed::Fast);
        // Port 0 lets the system choose a free port, which is read back from the server below. The
        // cable name decides whether the control lines are wired ("six") or only the data ("two").
        ASSERT_EQ(world.openHostLink("rfc2217://127.0.0.1:0", "", cable), "");
        server = dynamic_cast<sim::Rfc2217Server*>(world.hostLink());
        ASSERT_NE(server, nullptr);
        EXPECT_NE(server->port(), 0);
        EXPECT_EQ(world.hostLinkUrl(), "rfc2217://127.0.0.1:" + std::to_string(server->port()));
    }
    // A client that has seen the offers and agreed COM-PORT as a stock client does.
    std::unique_ptr<TelnetTestClient> Connect() {
        auto c = std::make_unique<TelnetTestClient>(server->port());
        EXPECT_TRUE(Until(*c, [&] { return c->raw.size() >= OFFERS.size(); }));
        EXPECT_EQ(Hex(c->raw), Hex(OFFERS));
        // The offers count as consumed here, so that the first Exchange returns only the answer to
        // CLIENT_OPEN.
        seen_ = c->raw.size();
        EXPECT_EQ(Hex(Exchange(*c, CLIENT_OPEN)), Hex(OPEN_ANSWER));
        return c;
    }
    bool Until(TelnetTestClient& c, const std::function<bool()>& done) {
        return test::RunUntil(world, {&c}, done);
    }
    // Sends the request and a marker; returns what the server sent in between.
    ByteString Exchange(TelnetTestClient& c, const ByteString& request) {
        // The marker travels behind the request in the same stream, so whatever precedes its
        // answer belongs to the request or to earlier instrument activity. This also proves
        // silence: an ignored request gives an empty reply at once, with no need to wait for a
        // time-out.
        c.send(request + MARKER);
        size_t at = ByteString::npos;
        EXPECT_TRUE(Until(c, [&] {
            // Searching from seen_ keeps the marker answer of an earlier exchange from ending this
            // one.
            at = c.raw.find(MARKER_ANSWER, seen_);
            return at != ByteString::npos;
        })) << Hex(request);
        // The failed wait is already recorded above. seen_ stays where it was, so the unread bytes
        // show up in the next exchange.
        if (at == ByteString::npos) return {};
        ByteString reply = c.raw.substr(seen_, at - seen_);
        seen_ = at + MARKER_ANSWER.size();
        return reply;
    }
    // Each read is a real port access: it moves the virtual clock and has the register's side
    // effects, such as clearing the change bits of MSR.
    uint8_t In(uint16_t reg) { return world.bus.in(uint16_t(0x3F8 + reg)); }
    void Out(uint16_t reg, uint8_t value) { world.bus.out(uint16_t(0x3F8 + reg), value); }
    // The rate, and the FIFOs on so that the 1 ms steps of a test never overrun the receiver.
    void SetDivisor(uint16_t divisor) {
        // At 115200 baud and 10 bits a byte, a 1 ms step brings about 11 bytes, while a receiver
        // without its FIFO holds just one.
        Out(FCR, FCR_ENABLE);
        // With DLAB set, the first two registers are the divisor latch instead of data and
        // interrupt enable. The last write must clear it again, or THR and RBR would stay out of
        // reach. The rate is 115200 / divisor: 384 is 0x180, so DLL gets 0x80, DLM gets 0x01, and
        // the line runs at 300 baud.
        Out(LCR, LCR_DLAB | LCR_8N1);
        Out(DLL, uint8_t(divisor));
        Out(DLM, uint8_t(divisor >> 8));
        Out(LCR, LCR_8N1);
    }
    void SendFromInstrument(const ByteString& bytes) {
        for (uint8_t b : bytes) {
            // The empty loop ends because every port read advances the virtual clock, and with it
            // the transmitter.
            while (!(In(LSR) & LSR_THRE)) {
            }
            Out(THR, b);
        }
        // THRE only says that the next byte may be written; TEMT says that the last one has left
        // the shift register. Callers that change MCR next depend on this for the order of bytes
        // and reports.
        while ((In(LSR) & LSR_TEMT) == 0) {
        }
    }
    // Reads the instrument's receiver until `n` bytes have reached it.
    ByteString ReceiveAtInstrument(TelnetTestClient& c, size_t n) {
        ByteString got;
        EXPECT_TRUE(Until(c,
                          [&] {
                              // Emptied on each check, so bytes do not pile up between steps. More
                              // than `n` bytes may come back, which lets a caller's comparison
                              // notice surplus ones.
                              while (In(LSR) & LSR_DR)
                                  got.push_back(In(RBR));
                              return got.size() >= n;
                          }))
            << "got " << Hex(got);
        return got;
    }

    sim::World world;
    // Borrowed from the world, which owns the link; valid after Open.
    sim::Rfc2217Server* server = nullptr;
    // How much of the current client's raw stream has been consumed. There is one index per
    // fixture, so Exchange can follow only one client at a time.
    size_t seen_ = 0;
};

TEST_F(Rfc2217Test, NegotiationAnswersOnlyChangesOfState) {
    Open("six");
    auto c = Connect();
    struct Step {
        const char* name;
        ByteString request, answer;
    };
    // The steps share one connection and build on each other. Option 3 is on after Connect, WONT 3
    // turns it off and is acknowledged once, the repeat is ignored, and only then does WILL 3
    // count as a change that needs DO 3.
    const Step steps[] = {
        {"client accepts the binary offers", B({255, 253, 0, 255, 251, 0}), {}},
        {"repeated DO COM-PORT", B({255, 253, 44}), {}},
        {"DONT on an active option", B({255, 254, 0}), B({255, 252, 0})},
        {"DONT repeated", B({255, 254, 0}), {}},
        {"WONT on an active option", B({255, 252, 3}), B({255, 254, 3})},
        {"WONT repeated", B({255, 252, 3}), {}},
        {"WILL for an inactive supported option", B({255, 251, 3}), B({255, 253, 3})},
        {"unknown option offered", B({255, 251, 24}), B({255, 254, 24})},
        {"unknown option asked for", B({255, 253, 24}), B({255, 252, 24})},
        {"ECHO asked for again", B({255, 253, 1}), B({255, 252, 1})},
        {"DONT on an option never on", B({255, 254, 24}), {}},
        {"NOP is ignored", B({255, 241}), {}},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Hex(Exchange(*c, s.request)), Hex(s.answer)) << s.name;
}

TEST_F(Rfc2217Test, ComPortCommandsAreAnsweredWithTheValueInForce) {
    Open("six");
    auto c = Connect();
    const std::string signature = "QRV simulated instrument COM1";
    struct Step {
        const char* name;
        ByteString request, answer;
    };
    // An answer carries the request's code plus 100. A refused value is answered with the one set
    // before: after data size 7, asking for 9 gives 7. Zero is a query, and 9600 is 0x2580. The
    // order of the rows therefore matters.
    const Step steps[] = {
        {"baud 9600", ComPort(1, B({0, 0, 0x25, 0x80})), ComPort(101, B({0, 0, 0x25, 0x80}))},
        {"baud query", ComPort(1, B({0, 0, 0, 0})), ComPort(101, B({0, 0, 0x25, 0x80}))},
        // 65535 travels with every 0xFF doubled, inside the value too.
        {"baud 65535", B({255, 250, 44, 1, 0, 0, 255, 255, 255, 255, 255, 240}),
         B({255, 250, 44, 101, 0, 0, 255, 255, 255, 255, 255, 240})},
        {"data size 7", ComPort(2, 7), ComPort(102, 7)},
        {"data size 9 is refused", ComPort(2, 9), ComPort(102, 7)},
        {"data size query", ComPort(2, 0), ComPort(102, 7)},
        {"parity even", ComPort(3, 3), ComPort(103, 3)},
        {"parity 6 is refused", ComPort(3, 6), ComPort(103, 3)},
        {"stop size two", ComPort(4, 2), ComPort(104, 2)},
        {"flow none", ComPort(5, 1), ComPort(105, 1)},
        {"flow hardware is refused", ComPort(5, 3), ComPort(105, 1)},
        {"flow xon/xoff is refused", ComPort(5, 2), ComPort(105, 1)},
        {"flow query", ComPort(5, 0), ComPort(105, 1)},
        {"inbound flow query", ComPort(5, 13), ComPort(105, 14)},
        {"inbound flow hardware is refused", ComPort(5, 16), ComPort(105, 14)},
        {"break query", ComPort(5, 4), ComPort(105, 6)},
        {"DTR query", ComPort(5, 7), ComPort(105, 9)},
        {"RTS query", ComPort(5, 10), ComPort(105, 12)},
        {"unknown control value", ComPort(5, 99), {}},
        {"signature request", ComPort(0),
         ComPort(100, ByteString(signature.begin(), signature.end()))},
        {"client signature", ComPort(0, B({'h', 'o', 's', 't'})), {}},
        {"modem state poll", ComPort(7), ComPort(107, 0)},
        {"line state mask", ComPort(10, 0x60), ComPort(110, 0x60)},
        {"modem state mask", ComPort(11, 0xF0), ComPort(111, 0xF0)},
        {"purge both", ComPort(12, 3), ComPort(112, 3)},
        {"suspend and resume", ComPort(8) + ComPort(9), {}},
        {"unknown command", ComPort(50, 1), {}},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Hex(Exchange(*c, s.request)), Hex(s.answer)) << s.name;
    // The rate comes from the last baud row that set one; the rows after it must leave it alone.
    EXPECT_EQ(server->hostBaud(), 65535u);
    EXPECT_EQ(server->clientSignature(), "host");
}

TEST_F(Rfc2217Test, BaudQueryBeforeAnySettingGivesTheInstrumentsRate) {
    Open("six");
    // 115200 / 6 is 19200, or 0x4B00. The host has set no rate of its own, so the query falls back
    // to this one.
    SetDivisor(6);
    auto c = Connect();
    EXPECT_EQ(Hex(Exchange(*c, ComPort(1, B({0, 0, 0, 0})))),
              Hex(ComPort(101, B({0, 0, 0x4B, 0x00}))));
}

TEST_F(Rfc2217Test, SetControlDrivesTheInstrumentsCtsAndRi) {
    Open("six");
    auto c = Connect();
    // Both host lines start off. The read also clears any latched change, so the steps below see
    // only their own.
    EXPECT_EQ(In(MSR), 0);
    struct Step {
        uint8_t control;
        uint8_t msr; // what the instrument reads right after the answer
    };
    // Controls 11 and 12 switch the host's RTS, seen as CTS; 8 and 9 switch its DTR, seen as RI.
    // Each read of MSR clears the change bits, so the second 11 shows CTS without DCTS. TERI
    // latches only when RI falls, which is why it appears at the first 9 and is gone at the
    // second.
    const Step steps[] = {
        {11, MSR_CTS | MSR_DCTS}, {11, MSR_CTS}, {8, MSR_CTS | MSR_RI}, // RI rising: no TERI
        {12, MSR_RI | MSR_DCTS},  {9, MSR_TERI}, {9, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Hex(Exchange(*c, ComPort(5, s.control))), Hex(ComPort(105, s.control)));
        EXPECT_EQ(In(MSR), s.msr) << int(s.control);
    }
    // The host's break holds the instrument's receive line at spacing.
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 5))), Hex(ComPort(105, 5)));
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 4))), Hex(ComPort(105, 5)));
    uint8_t lsr = 0;
    // The value that ended the wait is kept because reading LSR clears its error bits; a second
    // read could miss the break.
    ASSERT_TRUE(Until(*c, [&] { return ((lsr = In(LSR)) & LSR_DR) != 0; }));
    EXPECT_EQ(lsr & (LSR_BI | LSR_FE), LSR_BI | LSR_FE);
    EXPECT_EQ(In(RBR), 0);
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 6))), Hex(ComPort(105, 6)));
}

TEST_F(Rfc2217Test, EveryChangeOfTheInstrumentsRtsAndDtrIsReported) {
    Open("six");
    auto c = Connect();
    struct Step {
        const char* name;
        std::vector<uint8_t> mcr;
        std::vector<uint8_t> reports;
    };
    // RTS reaches the host as CTS (0x10) and DTR as DSR (0x20); the low bits 0x01 and 0x02 mark
    // which of them changed. Going from RTS alone to DTR alone changes both in one write, hence
    // 0x20 + 0x03 = 0x23. Each step starts from the MCR value the previous one left.
    const Step steps[] = {
        {"RTS on", {MCR_RTS}, {0x11}},
        {"RTS off", {0}, {0x01}},
        {"a pulse is two reports", {MCR_RTS, 0}, {0x11, 0x01}},
        {"RTS then DTR", {MCR_RTS, MCR_RTS | MCR_DTR}, {0x11, 0x32}},
        {"DTR off while RTS on", {MCR_RTS}, {0x12}},
        {"no line changes", {MCR_RTS | MCR_OUT2}, {}},
        {"both at once", {MCR_DTR}, {0x23}},
        {"loopback takes both off the pins", {MCR_DTR | MCR_LOOP}, {0x02}},
        {"leaving loopback", {MCR_DTR}, {0x22}},
        {"back to idle", {0}, {0x02}},
    };
    for (const Step& s : steps) {
        // All writes of a step come before the exchange, so a pulse must be reported as two
        // changes even though the host has read nothing in between.
        for (uint8_t m : s.mcr)
            Out(MCR, m);
        ByteString expected;
        for (uint8_t r : s.reports)
            expected += ComPort(107, r);
        EXPECT_EQ(Hex(Exchange(*c, {})), Hex(expected)) << s.name;
    }
    // With the mask on CTS only, DTR changes are not reported and levels are masked.
    EXPECT_EQ(Hex(Exchange(*c, ComPort(11, 0x10))), Hex(ComPort(111, 0x10)));
    // This write changes only DSR, which the mask hides. The next one would give 0x31, and 0x31 &
    // 0x10 leaves 0x10: the mask removes the change bit too.
    Out(MCR, MCR_DTR);
    Out(MCR, MCR_DTR | MCR_RTS);
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(ComPort(107, 0x10)));
}

TEST_F(Rfc2217Test, ReportsKeepTheirPlaceBetweenDataBytes) {
    Open("six");
    SetDivisor(1);
    auto c = Connect();
    SendFromInstrument(B({'A'}));
    // 'A' has fully left the transmitter by now, so the report belongs behind it.
    Out(MCR, MCR_RTS);
    SendFromInstrument(B({'B'}));
    Out(MCR, 0);
    const ByteString expected = B({'A'}) + ComPort(107, 0x11) + B({'B'}) + ComPort(107, 0x01);
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(expected));
}

TEST_F(Rfc2217Test, IacIsDoubledOnTheWireInBothDirections) {
    Open("six");
    SetDivisor(1);
    auto c = Connect();
    EXPECT_EQ(Hex(Exchange(*c, ComPort(1, B({0, 1, 0xC2, 0})))),
              Hex(ComPort(101, B({0, 1, 0xC2, 0}))));
    // Seven bytes on the wire become six, as the pair of 255 is one data byte. The zero and the CR
    // LF must pass unaltered.
    c->send(B({'x', 255, 255, 'y', 0, 13, 10}));
    EXPECT_EQ(Hex(ReceiveAtInstrument(*c, 6)), Hex(B({'x', 255, 'y', 0, 13, 10})));
    SendFromInstrument(B({255, 'k', 255, 255}));
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(B({255, 255, 'k', 255, 255, 255, 255})));
}

TEST_F(Rfc2217Test, BytesDoNotPassWhileTheRatesDiffer) {
    Open("six");
    SetDivisor(1); // the instrument at 115200
    auto c = Connect();
    const ByteString text = B({'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(Hex(Exchange(*c, ComPort(1, B({0, 0, 0x25, 0x80})))),
              Hex(ComPort(101, B({0, 0, 0x25, 0x80})))); // the host at 9600
    c->send(text);
    // Waits for the count of received bytes, not their content, since the text is expected to
    // arrive garbled. Only the difference is checked, not what the garbage looks like.
    EXPECT_TRUE(Until(*c, [&] { return world.uart(1).bytesReceived() >= 5; }));
    ByteString got;
    while (In(LSR) & LSR_DR)
        got.push_back(In(RBR));
    EXPECT_NE(Hex(got), Hex(text));
    SendFromInstrument(text);
    // The marker still works because the rates affect the simulated serial line, not the TCP
    // connection.
    EXPECT_NE(Hex(Exchange(*c, {})), Hex(text));

    EXPECT_EQ(Hex(Exchange(*c, ComPort(1, B({0, 1, 0xC2, 0})))),
              Hex(ComPort(101, B({0, 1, 0xC2, 0})))); // now both at 115200
    c->send(text);
    EXPECT_EQ(Hex(ReceiveAtInstrument(*c, 5)), Hex(text));
    SendFromInstrument(text);
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(text));
}

TEST_F(Rfc2217Test, HostBytesArriveAtTheInstrumentsByteTime) {
    Open("six");
    SetDivisor(12);
    auto c = Connect();
    c->send(B({'1', '2', '3'}));
    // Timing starts only when all three bytes are queued for the UART, so the socket's delay does
    // not count.
    ASSERT_TRUE(Until(*c, [&] { return world.uart(1).pendingToUart() == 3; }));
    const uint64_t start = world.clock.now();
    ASSERT_EQ(Hex(ReceiveAtInstrument(*c, 3)), Hex(B({'1', '2', '3'})));
    // Three byte times at 9600 baud, seen by polling in 1 ms steps.
    EXPECT_GE(world.clock.now() - start, 3 * ByteTimeNs(12) - sim::NS_PER_MS);
    EXPECT_LE(world.clock.now() - start, 3 * ByteTimeNs(12) + 2 * sim::NS_PER_MS);
}

TEST_F(Rfc2217Test, PurgeDropsOnlyWhatIsStillOnTheWay) {
    Open("six");
    SetDivisor(384); // 300 baud: 33 ms a byte
    auto c = Connect();
    // Purge 2 drops the direction towards the instrument. It follows in the same send, well before
    // the first byte's 33 ms are over.
    c->send(B({'0', '1', '2', '3', '4', '5'}) + ComPort(12, 2));
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(ComPort(112, 2)));
    // Six bytes would need about 200 ms, so any that survived the purge would have arrived within
    // 500 ms.
    const uint64_t until = world.clock.now() + 500 * sim::NS_PER_MS;
    Until(*c, [&] { return world.clock.now() >= until; });
    EXPECT_EQ(world.uart(1).bytesReceived(), 0u);

    // Data held by a suspend is dropped by purge 1; reports still flow.
    SetDivisor(1);
    EXPECT_EQ(Hex(Exchange(*c, ComPort(8))), "");
    SendFromInstrument(B({'s', 't', 'a', 'l', 'e'}));
    Out(MCR, MCR_RTS);
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(ComPort(107, 0x11)));
    // The purge comes before the resume, otherwise the held bytes would be sent first. The reply
    // holds only the purge's answer.
    EXPECT_EQ(Hex(Exchange(*c, ComPort(12, 1) + ComPort(9))), Hex(ComPort(112, 1)));
    SendFromInstrument(B({'n', 'e', 'w'}));
    EXPECT_EQ(Hex(Exchange(*c, {})), Hex(B({'n', 'e', 'w'})));
}

TEST_F(Rfc2217Test, SecondClientIsClosedWhileTheFirstStaysServed) {
    Open("six");
    SetDivisor(1);
    auto first = Connect();
    // Gives the first connection a state that the refused second one could disturb; it is checked
    // again below.
    EXPECT_EQ(Hex(Exchange(*first, ComPort(5, 11))), Hex(ComPort(105, 11)));
    TelnetTestClient second(server->port());
    EXPECT_TRUE(
        test::RunUntil(world, {first.get(), &second}, [&] { return second.closedByServer(); }));
    EXPECT_TRUE(second.raw.empty());
    EXPECT_EQ(server->connectionsRefused(), 1u);
    EXPECT_TRUE(server->clientConnected());
    EXPECT_EQ(In(MSR) & MSR_CTS, MSR_CTS); // the first host's RTS still stands
    SendFromInstrument(B({'o', 'k'}));
    EXPECT_EQ(Hex(Exchange(*first, {})), Hex(B({'o', 'k'})));
    first->send(B({'!'}));
    EXPECT_EQ(Hex(ReceiveAtInstrument(*first, 1)), Hex(B({'!'})));
}

TEST_F(Rfc2217Test, DisconnectMidStreamDropsTheHostsLinesAndTheNextClientStartsAfresh) {
    Open("six");
    SetDivisor(1);
    auto c = Connect();
    // A mask other than the default, so that the end of the test can tell whether it was reset.
    EXPECT_EQ(Hex(Exchange(*c, ComPort(11, 0x10))), Hex(ComPort(111, 0x10)));
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 11) + ComPort(5, 8))),
              Hex(ComPort(105, 11) + ComPort(105, 8)));
    // Clears the changes from raising CTS and RI, so that the later read shows only their fall.
    In(MSR);
    // Half a command, the instrument busy sending, then the host goes away.
    c->send(B({255, 250, 44, 1, 0}));
    for (int i = 0; i < 8; ++i)
        Out(THR, uint8_t('a' + i));
    c->close();
    ASSERT_TRUE(Until(*c, [&] { return !server->clientConnected(); }));
    EXPECT_EQ(In(MSR), MSR_DCTS | MSR_TERI);     // CTS and RI fell and were latched
    SendFromInstrument(B({'l', 'o', 's', 't'})); // no host: dropped

    // The new client's stream begins empty, so the old index must not carry over.
    seen_ = 0;
    auto next = Connect(); // the offers and the first report come again
    EXPECT_EQ(Hex(next->data()), "");
    EXPECT_EQ(Hex(Exchange(*next, ComPort(2, 0))), Hex(ComPort(102, 8)));
    // Under the old mask of 0x10 this change would not be reported; 0x22 shows that DSR and its
    // change bit pass again.
    Out(MCR, MCR_DTR); // the mask is back at 255
    EXPECT_EQ(Hex(Exchange(*next, {})), Hex(ComPort(107, 0x22)));
}

TEST_F(Rfc2217Test, TwoWireCableCarriesDataOnly) {
    Open("two");
    auto c = Connect();
    // The server accepts and answers the line commands as usual; only the wires are absent, as the
    // MSR read below shows.
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 11) + ComPort(5, 8))),
              Hex(ComPort(105, 11) + ComPort(105, 8)));
    EXPECT_EQ(In(MSR) & (MSR_CTS | MSR_RI), 0);
    Out(MCR, MCR_DTR); // tied to the instrument's own CTS
    EXPECT_EQ(In(MSR), MSR_CTS | MSR_DCTS);
    // DTR goes off in the same write, so CTS falls with it, and RTS has no effect on the
    // instrument's own inputs.
    Out(MCR, MCR_RTS);
    EXPECT_EQ(In(MSR), MSR_DCTS);
    EXPECT_EQ(Hex(Exchange(*c, {})), ""); // the host's CTS and DSR are not wired
    c->send(B({'d'}));
    EXPECT_EQ(Hex(ReceiveAtInstrument(*c, 1)), Hex(B({'d'})));
}

} // namespace

namespace {

// The host has the instrument's bytes once its transmitter has sent all it was given, without
// waiting for the endpoint's next service (here the clock stands still while the client waits).
TEST_F(Rfc2217Test, InstrumentBytesLeaveWhenTheTransmitterIsDone) {
    Open("two");
    SetDivisor(1);
    auto c = Connect();
    seen_ = c->raw.size();
    SendFromInstrument(B({'A', 'B', 'C'}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Only the client is pumped here, so no virtual time passes; the deadline is in wall time.
    while (c->raw.size() < seen_ + 3 && std::chrono::steady_clock::now() < deadline)
        c->pump();
    EXPECT_EQ(Hex(c->raw.substr(seen_)), Hex(B({'A', 'B', 'C'})));
}

// The link timing, asked for on the control channel, counts what crossed the cable each way.
TEST_F(Rfc2217Test, LinkTimingCountsTheActionsOfBothSides) {
    Open("six");
    SetDivisor(1);
    auto c = Connect();
    // Started after Connect, so the counts below come from the actions of this test. The marker
    // and the line commands must not be counted as host bytes.
    EXPECT_EQ(world.handleControl("link-timing start").text, "ok");
    EXPECT_EQ(Hex(Exchange(*c, ComPort(5, 11))), Hex(ComPort(105, 11))); // host RTS on
    Out(MCR, MCR_RTS);                                                   // the instrument's RTS
    SendFromInstrument(B({'x'}));
    c->send(B({'y', 'z'}));
    EXPECT_EQ(Hex(ReceiveAtInstrument(*c, 2)), Hex(B({'y', 'z'})));
    const std::string report = world.handleControl("link-timing report").text;
    // The leading space makes each name match only at the start of a field.
    for (const char* word :
         {"instrument_bytes=1", "host_bytes=2", "instrument_line_changes=1", "host_line_changes=1"})
        EXPECT_NE(report.find(std::string(" ") + word), std::string::npos)
            << word << ": " << report;
    EXPECT_EQ(world.handleControl("link-timing stop").text, "ok");
    EXPECT_EQ(world.handleControl("link-timing sideways").text.rfind("err", 0), 0u);
}

} // namespace
