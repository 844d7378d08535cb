// The RFC 2217 client against a minimal server: negotiation, line settings, control lines,
// modem-state reports and data escaping.
#include "host/link_error.h"
#include "host/rfc2217_client.h"
#include "tests/host/fake_comport_server.h"

#include <gtest/gtest.h>

namespace hosttest {
namespace {

using namespace qrvhost;
using namespace qrvhost::telnet;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture for each test, so each has its own server and finds no traffic
// of another test in the records. The tests look at those records under server.mutex.
class Rfc2217ClientTest : public testing::Test {
  protected:
    // Lets the client take in what the server sent until `done` holds.
    template <class Done> bool Pump(Rfc2217Client& client, Done done) {
        // The deadline is fixed once, so a stream of unrelated events cannot prolong the wait.
        // When waitEvent returns false the condition is asked a last time, so that input taken in
        // during that wait still counts.
        const auto deadline = SteadyClock::now() + 5s;
        while (!done()) {
            if (!client.waitEvent(deadline)) return done();
        }
        return true;
    }
    size_t Requests() {
        std::lock_guard lock(server.mutex);
        return server.comPort.size();
    }

    FakeComPortServer server;
};

TEST_F(Rfc2217ClientTest, OpeningAgreesOnComPortAndProgramsTheLineQuietly) {
    // The records are examined right after construction, with no waiting, so the constructor may
    // return only when the negotiation and the line settings are done.
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    EXPECT_EQ(client.baudRate(), 115200);
    std::lock_guard lock(server.mutex);
    // Option 44 is Telnet's COM-PORT-OPTION, the one RFC 2217 defines; the client must offer it
    // itself.
    EXPECT_NE(std::find(server.negotiations.begin(), server.negotiations.end(),
                        std::make_pair(WILL, uint8_t(44))),
              server.negotiations.end());
    // No refusal of anything the server offered.
    for (const auto& [verb, option] : server.negotiations) {
        EXPECT_NE(verb, WONT) << int(option);
        EXPECT_NE(verb, DONT) << int(option);
    }
    // In RFC 2217 terms: 8 data bits, no parity, 1 stop bit, no flow control, DTR off, RTS off,
    // purge both buffers, then the rate. 0x0001C200 is 115200. The order counts, because whole
    // lists are compared.
    const std::vector<Bytes> expected = {{2, 8}, {3, 1},  {4, 1},  {5, 1},
                                         {5, 9}, {5, 12}, {12, 3}, {1, 0x00, 0x01, 0xC2, 0x00}};
    EXPECT_EQ(server.comPort, expected);
}

TEST_F(Rfc2217ClientTest, RefusesOptionsItDoesNotSpeakAndAnswersOnlyChanges) {
    Rfc2217Client client("127.0.0.1", server.port(), 9600);
    // Option 1 is unknown to the client, so DO gets WONT and WILL gets DONT. Options 44 and 0 are
    // already agreed, and answering them again could set off an endless exchange of confirmations.
    server.send({IAC, DO, 1, IAC, WILL, 1, IAC, DO, 44, IAC, WILL, 0});
    server.sendModemState(0x11); // a marker: once it is in, everything before it is
    ASSERT_TRUE(Pump(client, [&] { return client.lines().cts; }));
    auto count = [&](uint8_t verb, uint8_t option) {
        return std::count(server.negotiations.begin(), server.negotiations.end(),
                          std::make_pair(verb, option));
    };
    ASSERT_TRUE(server.waitFor([&] { return count(WONT, 1) == 1 && count(DONT, 1) == 1; }));
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(count(WILL, 44), 1) << "a DO for an option already on gets no answer";
    EXPECT_EQ(count(DO, 0), 1);
}

TEST_F(Rfc2217ClientTest, SetsRtsAndDtrWithSetControl) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    // Opening has already sent commands of its own, so only those after this count are compared.
    const size_t before = Requests();
    client.setRts(true);
    client.setDtr(true);
    client.setRts(false);
    client.setDtr(false);
    ASSERT_TRUE(server.waitFor([&] { return server.comPort.size() == before + 4; }));
    std::lock_guard lock(server.mutex);
    const std::vector<Bytes> sent(server.comPort.begin() + long(before), server.comPort.end());
    // SET-CONTROL values: 11 and 12 turn RTS on and off, 8 and 9 do the same for DTR.
    EXPECT_EQ(sent, (std::vector<Bytes>{{5, 11}, {5, 8}, {5, 12}, {5, 9}}));
}

TEST_F(Rfc2217ClientTest, BaudRateTravelsInNetworkOrderWithIacDoubled) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    // 65535 is 0x0000FFFF, so its two low bytes both equal IAC. On the wire each is doubled, even
    // inside a subnegotiation, while comPort holds the command with the doubling removed.
    client.setBaudRate(65535);
    EXPECT_EQ(client.baudRate(), 65535);
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(server.comPort.back(), (Bytes{1, 0, 0, 0xFF, 0xFF}));
    const Bytes onWire = {IAC, SB, 44, 1, 0, 0, IAC, IAC, IAC, IAC, IAC, SE};
    EXPECT_NE(std::search(server.raw.begin(), server.raw.end(), onWire.begin(), onWire.end()),
              server.raw.end());
}

TEST_F(Rfc2217ClientTest, ABaudRateTheServerDoesNotTakeIsAnError) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    {
        std::lock_guard lock(server.mutex);
        // The server now holds to 115200 whatever is asked. The client must compare the rate it is
        // told with the 9600 it wanted instead of taking the reply as consent.
        server.baudInForce = 115200;
    }
    EXPECT_THROW(client.setBaudRate(9600), LinkError);
}

TEST_F(Rfc2217ClientTest, DataIsEscapedBothWays) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    client.write(Bytes{0x01, 0xFF, 0x02, 0xFF, 0xFF});
    ASSERT_TRUE(server.waitFor([&] { return server.data.size() == 5; }));
    {
        std::lock_guard lock(server.mutex);
        EXPECT_EQ(server.data, (Bytes{0x01, 0xFF, 0x02, 0xFF, 0xFF}));
    }
    server.send({0x41, IAC, IAC, 0x42});
    Bytes got(8);
    size_t n = 0;
    ASSERT_TRUE(Pump(client, [&] {
        // The condition does the reading itself and appends behind the bytes already taken, so the
        // data may arrive in pieces. If the doubled IAC were not reduced to one byte, n would
        // reach 4 and the comparison would fail.
        n += client.read(std::span(got).subspan(n));
        return n >= 3;
    }));
    got.resize(n);
    EXPECT_EQ(got, (Bytes{0x41, 0xFF, 0x42}));
}

TEST_F(Rfc2217ClientTest, ModemStateReportsSetTheLinesAndCountEveryChange) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    EXPECT_FALSE(client.lines().cts);
    struct Step {
        uint8_t report;
        bool cts, dsr;
        uint64_t ctsChanges, dsrChanges;
    };
    // In a report 0x10 and 0x20 are the levels of CTS and DSR, 0x01 and 0x02 their deltas. A delta
    // with a changed level counts one change; with an unchanged level the line went there and
    // back, which counts two: 0x33 takes CTS from 3 to 5 and DSR from 1 to 3.
    const Step steps[] = {
        {0x11, true, false, 1, 0},  // instrument RTS on
        {0x32, true, true, 1, 1},   // its DTR on while RTS is on
        {0x21, false, true, 2, 1},  // RTS off
        {0x31, true, true, 3, 1},   // RTS on again
        {0x33, true, true, 5, 3},   // both levels unchanged but both deltas: one pulse each
        {0x03, false, false, 6, 4}, // both off
    };
    for (const Step& s : steps) {
        server.sendModemState(s.report);
        ASSERT_TRUE(Pump(client, [&] {
            const ModemLines l = client.lines();
            // The wait is on the counters because the levels do not differ after 0x33: a wait on
            // levels would end before that report was read.
            return l.ctsChanges == s.ctsChanges && l.dsrChanges == s.dsrChanges;
        })) << int(s.report);
        EXPECT_EQ(client.lines().cts, s.cts) << int(s.report);
        EXPECT_EQ(client.lines().dsr, s.dsr) << int(s.report);
    }
}

TEST_F(Rfc2217ClientTest, AClosedConnectionIsALinkError) {
    Rfc2217Client client("127.0.0.1", server.port(), 115200);
    server.closeConnection();
    // The condition is never met, so Pump ends either by the expected exception or, after five
    // seconds, by returning false, which fails the test.
    EXPECT_THROW(Pump(client, [] { return false; }), LinkError);
}

TEST(Rfc2217ClientConnect, ABusyServerIsTriedAgainUntilItServes) {
    FakeComPortServer busy(2);
    // The repeated attempts happen inside the constructor: the test makes one client and finds it
    // ready for use.
    Rfc2217Client client("127.0.0.1", busy.port(), 115200);
    EXPECT_EQ(client.baudRate(), 115200);
}

TEST(Rfc2217ClientConnect, NoServerIsALinkError) {
    // A port that was free a moment ago has nobody listening.
    int port = 0;
    {
        // The probe's destructor runs at the end of this block, before the client tries the port.
        FakeComPortServer probe;
        port = probe.port();
    }
    EXPECT_THROW(Rfc2217Client("127.0.0.1", port, 115200), LinkError);
}

} // namespace
} // namespace hosttest
