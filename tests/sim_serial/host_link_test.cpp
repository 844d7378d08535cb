// Choosing COM1's far end, the pseudo-terminal and real-port bridges, the line-errors fault and
// the start-up line of qrv.
#include "sim/pty_endpoint.h"
#include "sim/tty_endpoint.h"
#include "sim/uart_registers.h"
#include "sim/world.h"
#include "tests/sim_serial/recording_far_end.h"
#include "tests/support/process.h"
#include "tests/support/sim_instrument.h"
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace sim::uart;

// Access to one UART by register offset; the default base is COM1, and 0x2F8 gives COM2. It holds
// only a reference, so the world must outlive it.
struct Port {
    sim::World& world;
    uint16_t base = 0x3F8;
    uint8_t in(uint16_t reg) { return world.bus.in(uint16_t(base + reg)); }
    void out(uint16_t reg, uint8_t v) { world.bus.out(uint16_t(base + reg), v); }
    // Turns the FIFO on and sets divisor 1, which is 115200 baud. While DLAB is set, the first two
    // offsets address the divisor instead of the data and interrupt registers, so the last LCR
    // write must clear it before any byte is sent or read.
    void fastFifo() {
        out(FCR, FCR_ENABLE);
        out(LCR, LCR_DLAB | LCR_8N1);
        out(DLL, 1);
        out(DLM, 0);
        out(LCR, LCR_8N1);
    }
};

// Runs the world in 1 ms steps until `done`; false after a generous wall-clock time-out.
bool RunUntil(sim::World& world, const std::function<bool()>& done) {
    // The limit is on real time because terminals and sockets are served by the operating system,
    // while the loop moves only the virtual clock. `done` is tested before each step, so a
    // condition that already holds costs no virtual time. It may also do work, as the callers that
    // drain a receiver inside it do.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.clock.advance(sim::NS_PER_MS);
    }
    return true;
}

TEST(HostLink, UrlsThatCannotBeOpenedAreNamed) {
    struct Case {
        const char* url;
        const char* bind;
        const char* cable;
        const char* message;
    };
    // Each row fails for a different reason: an unknown scheme, a port above 65535, a wildcard
    // address without an explicit bind, an unknown cable, a path that does not exist, and a device
    // that opens but is no terminal.
    const Case cases[] = {
        {"serial://x", "", "six", "malformed host link URL 'serial://x'"},
        {"rfc2217://127.0.0.1:99999", "", "six", "malformed host link URL"},
        {"rfc2217://0.0.0.0:0", "", "six", "needs --host-link-bind 0.0.0.0"},
        {"rfc2217://127.0.0.1:0", "", "three", "bad cable 'three'"},
        {"tty:/nonexistent/ttyS9", "", "six", "host link tty /nonexistent/ttyS9"},
        {"tty:/dev/null", "", "six", "not a serial port"},
    };
    for (const Case& c : cases) {
        sim::World world;
        const std::string error = world.openHostLink(c.url, c.bind, c.cable);
        // An empty string means success, so a link that opened by mistake fails here too. Only
        // part of the message is compared, which leaves room for detail such as the system's own
        // error text.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.url << ": " << error;
        EXPECT_EQ(world.hostLink(), nullptr);
    }
}

TEST(HostLink, AnExplicitBindAddressIsUsed) {
    sim::World world;
    ASSERT_EQ(world.openHostLink("rfc2217://0.0.0.0:0", "127.0.0.1", "six"), "");
    // The bind argument replaces the address in the URL. Port 0 lets the system choose a free
    // port, so only the beginning of the reported URL can be compared.
    EXPECT_EQ(world.hostLinkUrl().rfind("rfc2217://127.0.0.1:", 0), 0u) << world.hostLinkUrl();
}

TEST(HostLink, NoneLeavesCtsAndRiLow) {
    sim::World world;
    Port com1{world};
    ASSERT_EQ(world.openHostLink("none", "", "two"), "");
    EXPECT_EQ(world.hostLink(), nullptr);
    EXPECT_EQ(world.hostLinkUrl(), "none");
    com1.out(MCR, MCR_DTR | MCR_RTS);
    // On an open link the two-wire cable would tie DTR to CTS. With no far end even that tie is
    // absent, so raising both outputs changes nothing.
    EXPECT_EQ(com1.in(MSR), 0);
    com1.out(THR, 'x'); // goes nowhere
    world.clock.advance(10 * sim::NS_PER_MS);
    // The transmitter must run empty without a listener, or code that waits for TEMT would hang.
    EXPECT_EQ(com1.in(LSR)&LSR_TEMT, LSR_TEMT);
}

TEST(HostLink, PseudoTerminalCarriesDataAndTiesDtrToCts) {
    sim::World world;
    world.clock.setSpeed(sim::Speed::Fast);
    Port com1{world};
    ASSERT_EQ(world.openHostLink("pty", "", "six"), "");
    const auto* pty = dynamic_cast<sim::PtyEndpoint*>(world.hostLink());
    ASSERT_NE(pty, nullptr);
    EXPECT_EQ(world.hostLinkUrl(), "pty:" + pty->path());
    com1.fastFifo();
    com1.out(MCR, MCR_DTR);
    // The pseudo-terminal has no modem lines to offer, so CTS follows the instrument's own DTR
    // even though the cable is "six".
    EXPECT_EQ(com1.in(MSR)&MSR_CTS, MSR_CTS);

    // Non-blocking, because the same thread must go on advancing the virtual clock: a blocking
    // read would wait for bytes that the UART could then never send. O_NOCTTY keeps the terminal
    // from becoming the test's controlling terminal.
    const int host = ::open(pty->path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(host, 0);
    // The 0xFF at the end checks that all eight bits pass and that the terminal layer neither
    // drops nor escapes that byte.
    ASSERT_EQ(::write(host, "ping\xff", 5), 5);
    std::string atInstrument;
    EXPECT_TRUE(RunUntil(world, [&] {
        while (com1.in(LSR)&LSR_DR)
            atInstrument += char(com1.in(RBR));
        return atInstrument.size() >= 5;
    }));
    EXPECT_EQ(atInstrument, "ping\xff");
    for (char ch : std::string("pong"))
        com1.out(THR, uint8_t(ch));
    std::string atHost;
    EXPECT_TRUE(RunUntil(world, [&] {
        char buffer[16];
        // Returns -1 while nothing has arrived, so only positive counts are appended.
        const ssize_t n = ::read(host, buffer, sizeof buffer);
        if (n > 0) atHost.append(buffer, size_t(n));
        return atHost.size() >= 4;
    }));
    EXPECT_EQ(atHost, "pong");
    ::close(host);
}

TEST(HostLink, RealPortBridgeCarriesDataWithoutModemLines) {
    // A pseudo-terminal stands in for the serial port: it has termios but no modem lines.
    sim::World world;
    world.clock.setSpeed(sim::Speed::Fast);
    Port com1{world};
    // Opened here for its path, but attached to COM2 only after the link on COM1 has been checked.
    // The bytes then run from COM1 through the tty endpoint and the terminal pair to `far` and
    // COM2, and back.
    sim::PtyEndpoint far(world.uart(2)); // only for its terminal pair
    ASSERT_EQ(far.open(), "");
    ASSERT_EQ(world.openHostLink("tty:" + far.path(), "", "six"), "");
    const auto* tty = dynamic_cast<sim::TtyEndpoint*>(world.hostLink());
    ASSERT_NE(tty, nullptr);
    EXPECT_FALSE(tty->hasModemLines());
    EXPECT_EQ(world.hostLinkUrl(), "tty:" + far.path());
    com1.fastFifo();
    com1.out(MCR, MCR_DTR | MCR_RTS);
    // Unlike the pseudo-terminal link, this bridge does not tie DTR to CTS, so the status stays 0
    // with both outputs raised.
    EXPECT_EQ(com1.in(MSR), 0);
    // The other side of the pair is the far end of the "cable".
    world.uart(2).attachFarEnd(&far);
    Port com2{world, 0x2F8};
    com2.fastFifo();
    for (char ch : std::string("abc"))
        com1.out(THR, uint8_t(ch));
    std::string atCom2;
    EXPECT_TRUE(RunUntil(world, [&] {
        // `far` is not the world's host link, so the test polls it itself in each step.
        far.poll();
        while (com2.in(LSR)&LSR_DR)
            atCom2 += char(com2.in(RBR));
        return atCom2.size() >= 3;
    }));
    EXPECT_EQ(atCom2, "abc");
    com2.out(THR, 'z');
    std::string atCom1;
    EXPECT_TRUE(RunUntil(world, [&] {
        far.poll();
        while (com1.in(LSR)&LSR_DR)
            atCom1 += char(com1.in(RBR));
        return !atCom1.empty();
    }));
    EXPECT_EQ(atCom1, "z");
    // `far` is declared after `world` and so is destroyed first; detaching keeps the UART from
    // holding a dangling pointer.
    world.uart(2).attachFarEnd(nullptr);
}

TEST(HostLink, TermiosSettingsFollowTheUartsFormat) {
    struct Case {
        const char* name;
        double baud;
        uint8_t lcr;
        speed_t speed;
        tcflag_t set, clear;
    };
    // Parity without LCR_EVEN means odd, hence PARODD in the 5O1 row. Divisor 1047 gives about
    // 110.03 baud and maps to B110. Rates without a constant go to a neighbour: 2000 is 200 from
    // 1800 but 400 from 2400, while 7200 is 2400 away from both 4800 and 9600 and the higher one
    // is expected.
    const Case cases[] = {
        {"9600 8N1", 9600, LCR_8N1, B9600, CS8 | CREAD | CLOCAL, PARENB | CSTOPB | CRTSCTS},
        {"115200 7E2", 115200, 0x02 | LCR_TWO_STOP | LCR_PARITY | LCR_EVEN, B115200,
         CS7 | PARENB | CSTOPB, PARODD},
        {"300 5O1", 300, 0x00 | LCR_PARITY, B300, CS5 | PARENB | PARODD, CSTOPB},
        {"divisor 1047", 115200.0 / 1047, LCR_8N1, B110, CS8, 0},
        {"2000 has no termios rate", 2000, LCR_8N1, B1800, CS8, 0},
        {"7200 has no termios rate", 7200, LCR_8N1, B9600, CS8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        termios t{};
        // These flags start set, so the checks below prove that the function clears them rather
        // than merely leaving them alone.
        t.c_cflag = CRTSCTS | HUPCL;
        sim::UartSettingsToTermios(c.baud, c.lcr, &t);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        // The character size is a field of several bits, not a set of flags, so it is compared as
        // a whole. A plain bit test for CS7 would also accept CS8 where their bits overlap.
        EXPECT_EQ(t.c_cflag & CSIZE, c.set & CSIZE);
        EXPECT_EQ(t.c_cflag & (c.set & ~CSIZE), c.set & ~CSIZE);
        EXPECT_EQ(t.c_cflag & c.clear, 0u);
        EXPECT_EQ(t.c_cflag & (CRTSCTS | HUPCL), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    }
}

TEST(HostLink, LineErrorsFaultGarblesComOneOnly) {
    sim::Scenario scenario;
    scenario.put("faults.line_errors", 1.0);
    sim::World world(std::move(scenario));
    test::RecordingFarEnd far1, far2;
    world.uart(1).attachFarEnd(&far1);
    world.uart(2).attachFarEnd(&far2);
    for (uint16_t base : {uint16_t(0x3F8), uint16_t(0x2F8)}) {
        // With the FIFO on, ten bytes can be written in a row without waiting for the transmitter.
        world.bus.out(uint16_t(base + FCR), FCR_ENABLE);
        for (int i = 0; i < 10; ++i)
            world.bus.out(uint16_t(base + THR), 0x00);
    }
    world.clock.advance(20 * ByteTimeNs(POWER_ON_DIVISOR));
    world.uart(1).sync();
    world.uart(2).sync();
    ASSERT_EQ(far1.bytes.size(), 10u);
    // Every byte was sent as 0x00, so the number of ones is the number of flipped bits: exactly
    // one per byte at an error rate of 1.0.
    for (const auto& b : far1.bytes)
        EXPECT_EQ(__builtin_popcount(b.value), 1);
    EXPECT_EQ(far2.text(), std::string(10, '\0'));
    // Off again through the scenario.
    far1.bytes.clear();
    // The running world must take up the new value without being rebuilt; an empty string means
    // that it was accepted.
    ASSERT_EQ(world.scenario.set("faults.line_errors", "0"), "");
    world.bus.out(0x3F8 + THR, 0x00);
    world.clock.advance(2 * ByteTimeNs(POWER_ON_DIVISOR));
    world.uart(1).sync();
    EXPECT_EQ(far1.text(), std::string(1, '\0'));
    // The far ends are destroyed before the world, so both UARTs must let go of them first.
    world.uart(1).attachFarEnd(nullptr);
    world.uart(2).attachFarEnd(nullptr);
}

TEST(HostLink, QrvPrintsTheHostLinkLineBeforeTheControlLine) {
    const std::string root = test::MakeTempDir("hostlink");
    const auto result = test::Run(
        test::QrvBinary(), {"--root", root, "--console", "none", "--speed", "fast", "--host-link",
                            "rfc2217://127.0.0.1:0", "--control", "tcp://127.0.0.1:0"});
    // Removed before the first check, so that a failing assertion cannot leave the directory
    // behind.
    test::RemoveTree(root);
    EXPECT_EQ(result.status, 3); // no installation: it stops after the endpoint lines
    const size_t end = result.out.find('\n');
    ASSERT_NE(end, std::string::npos) << result.out;
    const std::string first = result.out.substr(0, end);
    EXPECT_EQ(first.rfind("host-link rfc2217://127.0.0.1:", 0), 0u) << result.out;
    // The prefix checked above is 30 characters long, so this is the port alone. It must be the
    // one really chosen, not the 0 that was asked for.
    EXPECT_NE(first.substr(30), "0");
    EXPECT_EQ(result.out.substr(end + 1).rfind("control tcp://127.0.0.1:", 0), 0u) << result.out;

    const auto refused =
        test::Run(test::QrvBinary(), {"--root", "/tmp", "--host-link", "rfc2217://10.1.2.3:7001"});
    // An address outside the loopback without an explicit bind is refused as a usage error, with
    // its own exit status and a message on stderr naming the missing option.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--host-link-bind"), std::string::npos) << refused.err;
}

} // namespace
