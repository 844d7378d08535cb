// The host link at start-up (cable, stored baud rate, time-out unit and their console lines)
// and the host's baud-rate changes.
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "hostlink/host_link.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// RAD.ID type 3 and a QRV.CFG whose communication line detection (line 21) is as given.
void WriteInstallation(test::SimInstrument& qrv, int commLineDetection) {
    qrv.writeFile("QRV/RAD.ID", "3\r\n");
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        int value = 0;
        if (line == 12) value = 40;
        if (line == 18) value = 30;
        if (line == 19) value = 1;
        if (line == 21) value = commLineDetection;
        cfg += std::to_string(value) + " // line " + std::to_string(line) + "\r\n";
    }
    qrv.writeFile("QRV/QRV.CFG", cfg);
}

// Writes the value low byte first, as the stored rate is kept: 57600 is 0xE100 and gives 00 E1 00
// 00. The cast to unsigned makes the shift of a negative value plain, so -1 gives four FF bytes.
std::string Int32Bytes(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint32_t(v) >> (8 * i));
    return s;
}

// Runs the program from power-up until start-up is over and the main loop has run a while.
void StartAndStop(LinkBench& bench) {
    // The key has to be queued before runMain, which comes back once the program has ended. The
    // time counts from the bench's present clock, so the same helper also serves for a second
    // start on a bench that has already run.
    bench.qrv.keyAt(bench.now() + 12 * S, 'q');
    // A failed ASSERT leaves this helper but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(bench.qrv.runMain(), EXIT_BY_KEY);
}

TEST(LinkStartUp, ASixWireCableRunsAtTheDefaultRateAndShowsTheTimeOutCount) {
    LinkBench bench(Cable::SixWire, false);
    WriteInstallation(bench.qrv, 0);
    StartAndStop(bench);
    EXPECT_EQ(State.TwoWireMode, 0);
    EXPECT_EQ(bench.qrv.row(3).substr(0, 20), "Serial Cable: 6 Wire");
    EXPECT_EQ(bench.qrv.colourAt(15, 3), 10);
    // Divisor 1 is 115200 baud on a 16550, and line control 0x03 means eight data bits, no parity
    // and one stop bit.
    EXPECT_EQ(bench.uart().divisor(), 1);
    EXPECT_EQ(bench.uart().lcr(), 0x03);
    EXPECT_FALSE(bench.uart().fifosEnabled());
    // Five seconds of single modem-status polls on a bus of 1 us per access.
    EXPECT_NEAR(State.LinkTimeoutCount, 5000000, 250000);
    // The count is measured during start-up and varies a little, so the expected text is built
    // from the value found. The label takes 22 characters, and the four blanks after the number
    // are checked with it.
    const std::string count = std::to_string(State.LinkTimeoutCount);
    EXPECT_EQ(bench.qrv.row(6).substr(0, 22 + count.size() + 4),
              "Serial Timeout Count: " + count + "    ");
    EXPECT_EQ(bench.qrv.colourAt(23, 6), 10);
}

TEST(LinkStartUp, TheStoredRateIsUsedOnASixWireCableAndIgnoredOnATwoWireCable) {
    struct Case {
        const char* name;
        Cable cable;
        int detection;
        int twoWire;
        int divisor;
        const char* shown;
    };
    // The file always holds 57600, so a six-wire result shows divisor 115200 / 57600 = 2 and a
    // two-wire result shows divisor 1. The last two cases set the configuration against the real
    // cable, and the configuration wins.
    const Case cases[] = {
        {"detected six-wire", Cable::SixWire, 0, 0, 2, "6 Wire"},
        {"detected two-wire", Cable::TwoWire, 0, 1, 1, "2 Wire"},
        {"six lines enforced on a two-wire cable", Cable::TwoWire, 1, 0, 2, "6 Wire"},
        {"two lines enforced on a six-wire cable", Cable::SixWire, 2, 1, 1, "2 Wire"},
    };
    for (const Case& c : cases) {
        LinkBench bench(c.cable, false);
        WriteInstallation(bench.qrv, c.detection);
        bench.qrv.writeFile("QRV/BAUDRATE.DAT", Int32Bytes(57600));
        StartAndStop(bench);
        EXPECT_EQ(State.TwoWireMode, c.twoWire) << c.name;
        EXPECT_EQ(State.HostBaudRate, c.twoWire ? 115200 : 57600) << c.name;
        EXPECT_EQ(bench.uart().divisor(), c.divisor) << c.name;
        // The FIFOs go with the two-wire mode in use, not with the cable that is plugged in.
        EXPECT_EQ(bench.uart().fifosEnabled(), c.twoWire == 1) << c.name;
        EXPECT_EQ(bench.qrv.row(3).substr(14, 6), c.shown) << c.name;
    }
}

TEST(LinkStartUp, AStoredRateThePortCannotRunAtIsIgnored) {
    // The third entry is a file of two bytes, too short for a 32-bit rate. Its length is passed
    // explicitly because the text begins with a zero byte, which would otherwise end it at once.
    for (const std::string& stored :
         {Int32Bytes(12345), Int32Bytes(-1), std::string("\x00\xE1", 2)}) {
        LinkBench bench(Cable::SixWire, false);
        WriteInstallation(bench.qrv, 0);
        bench.qrv.writeFile("QRV/BAUDRATE.DAT", stored);
        StartAndStop(bench);
        EXPECT_EQ(State.HostBaudRate, 115200);
        EXPECT_EQ(bench.uart().divisor(), 1);
    }
}

TEST(LinkStartUp, TheInstrumentAnswersTheHostFromTheMainLoop) {
    LinkBench bench(Cable::TwoWire, false);
    WriteInstallation(bench.qrv, 0);
    // The host begins at 8 s, after start-up and four seconds before the key press of StartAndStop
    // ends the run, so the request is answered from the main loop.
    bench.peer.startAt(bench.now() + 8 * S);
    bench.peer.sendData(Command('E', '8'));
    StartAndStop(bench);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0, 0, 0, 0}));
}

// A rate in use must agree in four places: the state, the UART divisor, the stored file and the
// console line. Both handshake outputs must also be low again once the change is over.
void ExpectRateInUse(LinkBench& bench, int32_t rate, int divisor) {
    EXPECT_EQ(State.HostBaudRate, rate);
    EXPECT_EQ(bench.uart().divisor(), divisor);
    EXPECT_EQ(bench.qrv.readFile("QRV/BAUDRATE.DAT"), Int32Bytes(rate));
    // The six blanks belong to the expected text. When 57600 replaces 115200 the new number is one
    // digit shorter, and without them the last 0 would stay on the screen.
    const std::string shown = "Baudrate: " + std::to_string(rate) + "      ";
    EXPECT_EQ(bench.qrv.row(12).substr(0, shown.size()), shown);
    EXPECT_EQ(bench.qrv.colourAt(11, 12), 9);
    EXPECT_FALSE(bench.uart().rtsPin());
    EXPECT_FALSE(bench.uart().dtrPin());
}

// After the change the host talks at the new rate; the next start keeps it.
void ExpectNewRateServesAndSurvivesARestart(LinkBench& bench) {
    // The frame count below expects the E8 reply to be the first frame of the bench, so no earlier
    // command of the calling test may have been answered with one.
    bench.peer.sendData(Command('E', '8'));
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    // Detection is left to the program here, which finds six wires. On a two-wire cable the
    // restart would ignore the stored rate and the last two checks would fail.
    WriteInstallation(bench.qrv, 0);
    StartAndStop(bench);
    EXPECT_EQ(State.HostBaudRate, 57600);
    EXPECT_EQ(bench.uart().divisor(), 2);
}

TEST(HostBaudRate, TheHandshakeChangeSetsStoresAndKeepsTheRate) {
    LinkBench bench(Cable::SixWire);
    bench.peer.hostBaud = 115200;
    bench.peer.sendBaudRateChange(57600);
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(bench.peer.baudChangesDone, 1);
    ExpectRateInUse(bench, 57600, 2);
    ExpectNewRateServesAndSurvivesARestart(bench);
}

TEST(HostBaudRate, CommandB1SetsStoresAndKeepsTheRate) {
    LinkBench bench(Cable::SixWire);
    bench.peer.hostBaud = 115200;
    bench.peer.sendData(Command('B', '1'));
    // The rate follows B1 as a data frame of its own, low byte first: 0xE100 is 57600.
    bench.peer.sendData(Bytes{0x00, 0xE1, 0x00, 0x00}); // 57600
    ASSERT_TRUE(bench.serve());
    // The command changes the instrument's side, so the test moves the simulated host to the new
    // rate itself before the helper sends E8.
    bench.peer.hostBaud = 57600;
    ExpectRateInUse(bench, 57600, 2);
    ExpectNewRateServesAndSurvivesARestart(bench);
}

TEST(HostBaudRate, ARateOutsideTheTableIsRefusedAndTheCurrentOneKept) {
    LinkBench bench(Cable::SixWire);
    // The same unlisted rate is tried by handshake and by command, then zero by command. None may
    // reach the port or the file, or the next start would find it there.
    bench.peer.sendBaudRateChange(12345);
    bench.peer.sendData(Command('B', '1'));
    bench.peer.sendData(Bytes{0x39, 0x30, 0x00, 0x00}); // 12345
    bench.peer.sendData(Command('B', '1'));
    bench.peer.sendData(Bytes{0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(State.HostBaudRate, 115200);
    EXPECT_EQ(bench.uart().divisor(), 1);
    EXPECT_FALSE(bench.qrv.exists("QRV/BAUDRATE.DAT"));
}

TEST(HostBaudRate, EveryRateOfTheTableGetsItsDivisor) {
    // Each divisor is 115200 / rate, rounded to the nearest whole number: 115200 / 110 = 1047.3
    // gives 1047, and 115200 / 2000 = 57.6 gives 58.
    const std::pair<int32_t, int> table[] = {
        {50, 2304}, {75, 1536}, {110, 1047}, {150, 768}, {300, 384},  {600, 192},
        {1200, 96}, {1800, 64}, {2000, 58},  {2400, 48}, {4800, 24},  {7200, 16},
        {9600, 12}, {19200, 6}, {38400, 3},  {57600, 2}, {115200, 1},
    };
    test::SimInstrument qrv;
    for (int port = 1; port <= 4; ++port) {
        for (const auto& [rate, divisor] : table) {
            EXPECT_EQ(InitSerialPort(port, rate), 1);
            EXPECT_EQ(qrv.world().uart(port).divisor(), divisor) << port << " " << rate;
            EXPECT_EQ(qrv.world().uart(port).lcr(), 0x03);
        }
        // 14400 would divide evenly into 8 but is not in the table, so the call returns 0. The
        // divisor 1 expected next is also that of the table's last rate, 115200.
        EXPECT_EQ(InitSerialPort(port, 14400), 0);
        EXPECT_EQ(qrv.world().uart(port).divisor(), 1);
    }
    EXPECT_TRUE(qrv.world().uart(3).rtsPin());
    EXPECT_FALSE(qrv.world().uart(2).rtsPin());
    EXPECT_EQ(InitSerialPort(5, 9600), 0);
}

TEST(HostBaudRate, TheTwoWireCableStaysAt115200WhateverTheHostAsks) {
    LinkBench bench(Cable::TwoWire);
    bench.peer.sendData(Command('B', '1'));
    bench.peer.sendData(Bytes{0x00, 0xE1, 0x00, 0x00});
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(State.HostBaudRate, 115200);
    EXPECT_EQ(bench.uart().divisor(), 1);
    EXPECT_TRUE(bench.uart().fifosEnabled());
    // Called directly, the handshake change must also return without touching the rate on this
    // cable.
    ReceiveBaudRateChange();
    EXPECT_EQ(State.HostBaudRate, 115200);
    EXPECT_EQ(bench.qrv.row(12).substr(0, 16), "Baudrate: 115200");
}

TEST(CableDetection, CtsFollowingDtrMeansATwoWireCable) {
    {
        LinkBench two(Cable::TwoWire);
        EXPECT_EQ(DetectTwoWireCable(), 1);
        EXPECT_FALSE(two.uart().dtrPin());
    }
    {
        LinkBench six(Cable::SixWire);
        EXPECT_EQ(DetectTwoWireCable(), 0);
        // CTS is now high whatever DTR does. Detection must see CTS follow DTR, so a level that
        // merely stands high does not count as two wires.
        six.uart().setCts(true); // a host holding its RTS up
        EXPECT_EQ(DetectTwoWireCable(), 0);
    }
    // With no far end attached CTS cannot follow DTR, and the answer falls to six-wire.
    test::SimInstrument nothing;
    EXPECT_EQ(DetectTwoWireCable(), 0);
}

TEST(HandshakeLines, SetAndReadLeaveTheOtherBits) {
    LinkBench bench(Cable::SixWire);
    // In the modem control register bit 0 is DTR and bit 1 is RTS. The calls walk through 2, 3, 1
    // and 0, so each line is switched once while the other is high and once while it is low.
    SetRts(1);
    EXPECT_EQ(bench.uart().mcr() & 0x03, 0x02);
    SetDtr(1);
    EXPECT_EQ(bench.uart().mcr() & 0x03, 0x03);
    SetRts(0);
    EXPECT_EQ(bench.uart().mcr() & 0x03, 0x01);
    SetDtr(0);
    EXPECT_EQ(bench.uart().mcr() & 0x03, 0x00);
    // The first argument drives CTS and the third RI. The second call swaps them, so each reader
    // is seen at both levels.
    bench.uart().setModemInputs(true, false, false, false);
    EXPECT_EQ(ReadCts(), 1);
    EXPECT_EQ(ReadRi(), 0);
    bench.uart().setModemInputs(false, false, true, false);
    EXPECT_EQ(ReadCts(), 0);
    EXPECT_EQ(ReadRi(), 1);
}

} // namespace
