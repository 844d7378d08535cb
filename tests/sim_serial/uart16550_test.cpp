// The 16550 model through its ports on a stepped virtual clock.
#include "sim/uart16550.h"
#include "sim/world.h"
#include "tests/sim_serial/recording_far_end.h"
#include <gtest/gtest.h>

namespace {

using namespace sim::uart;

// Works on port 1 with a recording far end attached. Each In or Out moves the virtual clock on by
// 1 us before it reaches the register, so times in the tests are taken from Now() after the access
// they refer to.
class UartTest : public testing::Test {
  protected:
    UartTest() : uart(world.uart(1)) { uart.attachFarEnd(&far); }
    // far is destroyed before world, because members go in reverse order. Detaching first keeps
    // the UART from holding a pointer to a dead object.
    ~UartTest() override { uart.attachFarEnd(nullptr); }

    uint8_t In(uint16_t reg) { return world.bus.in(uint16_t(0x3F8 + reg)); }
    void Out(uint16_t reg, uint8_t value) { world.bus.out(uint16_t(0x3F8 + reg), value); }
    // While DLAB is set, offsets 0 and 1 address the divisor; the last write clears it, so that
    // THR, RBR and IER can be reached again. 1047 is 0x0417 and goes out as 0x17 and 0x04. The
    // line format is 8N1 afterwards.
    void SetDivisor(uint16_t divisor) {
        Out(LCR, LCR_DLAB | LCR_8N1);
        Out(DLL, uint8_t(divisor & 0xFF));
        Out(DLM, uint8_t(divisor >> 8));
        Out(LCR, LCR_8N1);
    }
    // Moves the clock and lets the model catch up, as the world's service hook does.
    void AdvanceTo(uint64_t ns) {
        // The times are unsigned, so a target already passed would wrap to a huge step. In that
        // case only the model is synced.
        if (ns > world.clock.now()) world.clock.advance(ns - world.clock.now());
        uart.sync();
    }
    uint64_t Now() const { return world.clock.now(); }

    // Must stay ahead of uart, which the constructor binds to a port of this world.
    sim::World world;
    sim::Uart16550& uart;
    test::RecordingFarEnd far;
};

TEST_F(UartTest, WorldDecodesFourPortsAtTheirBases) {
    for (int port = 1; port <= 4; ++port) {
        const uint16_t base = COM_BASE[port - 1];
        EXPECT_EQ(world.uart(port).base(), base);
        world.bus.out(uint16_t(base + SCR), uint8_t(0x40 + port));
        EXPECT_EQ(world.bus.in(uint16_t(base + SCR)), 0x40 + port);
        EXPECT_EQ(world.bus.in(uint16_t(base + LSR)), LSR_THRE | LSR_TEMT);
    }
    // Counts accesses that found no device, so zero means that all the ports above were decoded.
    EXPECT_EQ(world.bus.unhandledCount(), 0u);
}

TEST_F(UartTest, ByteTimeFollowsTheProgrammedRate) {
    struct Case {
        uint32_t baud;
        uint16_t divisor;
        uint64_t byteNs;
    };
    // A byte is ten bits long: start, eight data, stop. Divisor 12 gives 115200 / 12 = 9600 baud
    // and 10 / 9600 s = 1041666 ns, rounded down. Divisor 1047 really gives about 110.03 baud,
    // which is why its time is a little below 10 / 110 s.
    const Case cases[] = {
        {115200, 1, 86805}, {19200, 6, 520833}, {9600, 12, 1041666}, {110, 1047, 90885416}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        SetDivisor(c.divisor);
        EXPECT_EQ(far.lastBaud, double(115200) / c.divisor);
        far.bytes.clear();
        Out(THR, 0xA5);
        // Taken after the write, when the byte has just entered the shift register.
        const uint64_t start = Now();
        AdvanceTo(start + c.byteNs - 2000);
        EXPECT_EQ(In(LSR) & LSR_TEMT, 0); // read at byteNs - 1 us
        EXPECT_TRUE(far.bytes.empty());
        AdvanceTo(start + c.byteNs);
        EXPECT_EQ(In(LSR) & LSR_TEMT, LSR_TEMT);
        ASSERT_EQ(far.bytes.size(), 1u);
        EXPECT_EQ(far.bytes[0].value, 0xA5);
        EXPECT_FALSE(far.bytes[0].framingError);
        // The stamp is the end of the stop bit.
        EXPECT_EQ(far.bytes[0].ns, start + c.byteNs);
    }
}

TEST_F(UartTest, HoldingRegisterAndShiftRegisterWithoutFifos) {
    SetDivisor(12);
    const uint64_t byteNs = ByteTimeNs(12);
    Out(THR, 'a'); // straight into the shift register
    const uint64_t start = Now();
    // The shift register took 'a' at once, so the holding register is free (THRE) while the
    // transmitter as a whole is not empty (TEMT clear).
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), LSR_THRE);
    Out(THR, 'b'); // waits in the holding register
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), 0);
    Out(THR, 'c'); // overwrites it
    // The count is one for the lost 'b'; 'c' takes its place and is sent.
    EXPECT_EQ(uart.txOverruns(), 1u);
    AdvanceTo(start + byteNs);
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), LSR_THRE);
    AdvanceTo(start + 2 * byteNs);
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), LSR_THRE | LSR_TEMT);
    EXPECT_EQ(far.text(), "ac");
    EXPECT_EQ(far.bytes[1].ns, start + 2 * byteNs); // back to back
}

TEST_F(UartTest, TransmitFifoTakesSixteenBytesBehindTheShiftRegister) {
    SetDivisor(1);
    Out(FCR, FCR_ENABLE | FCR_CLEAR_RX | FCR_CLEAR_TX);
    // 'A' moves on to the shift register, 'B' to 'Q' fill the 16 places and 'R' is lost. The
    // writes take 18 us in all, well under the 86.8 us of one byte, so nothing leaves the FIFO
    // meanwhile.
    for (int i = 0; i < 18; ++i)
        Out(THR, uint8_t('A' + i));
    // The first byte went into the shift register 17 us ago and is still on the line.
    EXPECT_EQ(uart.txFifoCount(), 16u);
    EXPECT_EQ(uart.txOverruns(), 1u);
    EXPECT_EQ(In(LSR) & LSR_THRE, 0);
    // Seventeen bytes have to go out; the three extra byte times are margin.
    AdvanceTo(Now() + 20 * ByteTimeNs(1));
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), LSR_THRE | LSR_TEMT);
    EXPECT_EQ(far.text(), "ABCDEFGHIJKLMNOPQ");
}

TEST_F(UartTest, ClearingTheTransmitFifoKeepsTheByteOnTheLine) {
    SetDivisor(1);
    Out(FCR, FCR_ENABLE);
    for (int i = 0; i < 5; ++i)
        Out(THR, uint8_t('0' + i));
    // '1' to '4' are dropped from the FIFO. The enable bit has to be written again, since a write
    // without it would switch the FIFOs off.
    Out(FCR, FCR_ENABLE | FCR_CLEAR_TX);
    EXPECT_EQ(In(LSR) & (LSR_THRE | LSR_TEMT), LSR_THRE);
    AdvanceTo(Now() + 10 * ByteTimeNs(1));
    EXPECT_EQ(far.text(), "0");
}

TEST_F(UartTest, ReceivedBytesArriveOneByteTimeApartAndReadPops) {
    SetDivisor(6);
    const uint64_t byteNs = ByteTimeNs(6);
    // Taken before the bytes are handed over, which costs no clock time, so 'x' is complete
    // exactly one byte time later.
    const uint64_t start = Now();
    uart.sendToUart(reinterpret_cast<const uint8_t*>("xy"), 2);
    AdvanceTo(start + byteNs - 2000);
    EXPECT_EQ(In(LSR) & LSR_DR, 0);
    AdvanceTo(start + byteNs);
    EXPECT_EQ(In(LSR) & LSR_DR, LSR_DR);
    EXPECT_EQ(In(RBR), 'x');
    EXPECT_EQ(In(LSR) & LSR_DR, 0); // 'y' is still on the line
    AdvanceTo(start + 2 * byteNs);
    EXPECT_EQ(In(RBR), 'y');
    EXPECT_EQ(In(LSR) & LSR_DR, 0);
    EXPECT_EQ(In(RBR), 'y'); // an empty buffer reads its last byte again
}

TEST_F(UartTest, ReceiveFifoDepthAndOverrun) {
    struct Case {
        const char* name;
        uint8_t fcr;
        std::string kept;
    };
    const Case cases[] = {
        {"fifo", FCR_ENABLE, "ABCDEFGHIJKLMNOP"}, // the 16 oldest stay, later ones are lost
        {"no fifo", 0, "T"},                      // the holding register is overwritten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty receiver; the second case also turns the FIFOs off again.
        Out(FCR, c.fcr | FCR_CLEAR_RX);
        SetDivisor(1);
        for (int i = 0; i < 20; ++i)
            uart.sendToUart(uint8_t('A' + i));
        AdvanceTo(Now() + 21 * ByteTimeNs(1));
        EXPECT_EQ(uart.rxFifoCount(), c.kept.size());
        // Read once and kept, because the read itself clears the overrun bit.
        const uint8_t lsr = In(LSR);
        EXPECT_EQ(lsr & (LSR_DR | LSR_OE), LSR_DR | LSR_OE);
        EXPECT_EQ(In(LSR) & LSR_OE, 0); // reading the status cleared the overrun
        std::string got;
        while (In(LSR) & LSR_DR)
            got += char(In(RBR));
        EXPECT_EQ(got, c.kept);
    }
}

TEST_F(UartTest, ResetFifosSequenceEmptiesTheReceiveFifoButNotTheLine) {
    Out(FCR, FCR_ENABLE);
    SetDivisor(1);
    uart.sendToUart(reinterpret_cast<const uint8_t*>("abc"), 3);
    // One and a half byte times put the clock in the middle of 'b'.
    AdvanceTo(Now() + ByteTimeNs(1) + ByteTimeNs(1) / 2); // 'a' in, 'b' on the line
    Out(FCR, 1);
    // 7 is enable plus both clear bits. It removes 'a', which had arrived, while 'b' is still
    // being shifted in and 'c' has yet to start, so both come through.
    Out(FCR, 7);
    Out(FCR, 1);
    EXPECT_EQ(uart.rxFifoCount(), 0u);
    AdvanceTo(Now() + 3 * ByteTimeNs(1));
    std::string got;
    while (In(LSR) & LSR_DR)
        got += char(In(RBR));
    EXPECT_EQ(got, "bc");
}

TEST_F(UartTest, DivisorLatchSharesTheFirstTwoOffsets) {
    // Set before the latch is opened, to show below that writing DLM at the same offset leaves it
    // alone.
    Out(IER, 0x05);
    Out(LCR, LCR_DLAB | LCR_8N1);
    Out(DLL, 0x34);
    Out(DLM, 0x12);
    EXPECT_EQ(In(DLL), 0x34);
    EXPECT_EQ(In(DLM), 0x12);
    EXPECT_EQ(In(LCR), LCR_DLAB | LCR_8N1);
    EXPECT_EQ(far.bytes.size(), 0u); // a latch write sends nothing
    Out(LCR, LCR_8N1);
    EXPECT_EQ(In(IER), 0x05);
    EXPECT_EQ(uart.divisor(), 0x1234);
    EXPECT_EQ(far.lastFormat, LCR_8N1);
}

TEST_F(UartTest, ModemStatusDeltasLatchUntilRead) {
    EXPECT_EQ(In(MSR), 0);
    uart.setCts(true);
    uart.setRi(true); // RI's rising edge sets no delta
    EXPECT_EQ(In(MSR), MSR_CTS | MSR_RI | MSR_DCTS);
    EXPECT_EQ(In(MSR), MSR_CTS | MSR_RI);
    // The level ends where it began, so only the latched delta can tell of the pulse.
    uart.setCts(false);
    uart.setCts(true); // a pulse between two reads is still seen
    // The falling edge of RI is the one that sets its delta, TERI.
    uart.setRi(false);
    EXPECT_EQ(In(MSR), MSR_CTS | MSR_DCTS | MSR_TERI);
    // The third argument is RI. CTS was high already, so only DSR and DCD report a change.
    uart.setModemInputs(true, true, false, true);
    EXPECT_EQ(In(MSR), MSR_CTS | MSR_DSR | MSR_DCD | MSR_DDSR | MSR_DDCD);
    uart.attachFarEnd(nullptr); // unplugged: every input falls
    // All levels are gone and just the three deltas remain; RI was low before, so TERI stays
    // clear.
    EXPECT_EQ(In(MSR), MSR_DCTS | MSR_DDSR | MSR_DDCD);
}

TEST_F(UartTest, ModemControlDrivesTheFarEndsLines) {
    Out(MCR, MCR_DTR);
    Out(MCR, MCR_DTR | MCR_RTS);
    Out(MCR, MCR_DTR | MCR_RTS | MCR_OUT2); // no change on DTR or RTS
    Out(MCR, 0);
    // One entry each for the attach, DTR on, RTS on and both off. The OUT2 write adds none,
    // because only a change of DTR or RTS is passed on.
    ASSERT_EQ(far.lines.size(), 4u); // the attach reported the initial levels
    EXPECT_FALSE(far.lines[0].dtr || far.lines[0].rts);
    EXPECT_TRUE(far.lines[1].dtr && !far.lines[1].rts);
    EXPECT_TRUE(far.lines[2].dtr && far.lines[2].rts);
    EXPECT_FALSE(far.lines[3].dtr || far.lines[3].rts);
    EXPECT_EQ(In(MCR), 0);
    Out(MCR, 0xFF);
    // The register has five bits, so the upper three read back as zero.
    EXPECT_EQ(In(MCR), 0x1F);
}

TEST_F(UartTest, LoopbackTurnsOutputsIntoInputsAndIgnoresTheLine) {
    SetDivisor(1);
    Out(MCR, MCR_LOOP | MCR_RTS | MCR_OUT1);
    // Inside the loop RTS comes back as CTS and OUT1 as RI. The mask leaves out the delta bits,
    // which the switch may have set.
    EXPECT_EQ(In(MSR) & 0xF0, MSR_CTS | MSR_RI);
    EXPECT_FALSE(uart.rtsPin());
    Out(THR, 0x5A);
    // Sent from outside during loopback: it must not appear behind 0x5A in the buffer.
    uart.sendToUart('!');
    AdvanceTo(Now() + 3 * ByteTimeNs(1));
    EXPECT_EQ(In(RBR), 0x5A);
    EXPECT_EQ(In(LSR) & LSR_DR, 0);
    EXPECT_TRUE(far.bytes.empty());
    // Leaving loopback puts RTS on the real pin, and the far end hears of it without a further
    // write.
    Out(MCR, MCR_RTS);
    EXPECT_TRUE(uart.rtsPin());
    EXPECT_TRUE(far.lines.back().rts);
}

TEST_F(UartTest, ResetRestoresPowerOnValuesButKeepsTheDivisor) {
    SetDivisor(3);
    Out(IER, 0x0F);
    Out(FCR, FCR_ENABLE);
    Out(LCR, LCR_8N1 | LCR_PARITY);
    Out(MCR, MCR_DTR | MCR_RTS);
    // One byte goes into the shift register and the next into the FIFO; the reset must discard
    // both, as the empty transmitter in LSR shows.
    Out(THR, 1);
    Out(THR, 2);
    uart.setCts(true);
    world.resetComputer();
    EXPECT_EQ(In(IER), 0);
    // Without the FIFO bits, so the reset has also switched the FIFOs off.
    EXPECT_EQ(In(IIR), IIR_NONE);
    EXPECT_EQ(In(LCR), 0);
    EXPECT_EQ(In(MCR), 0);
    EXPECT_EQ(In(LSR), LSR_THRE | LSR_TEMT);
    EXPECT_EQ(In(MSR), MSR_CTS); // the pin is still high; the delta is gone
    EXPECT_FALSE(far.lines.back().dtr || far.lines.back().rts);
    EXPECT_EQ(uart.divisor(), 3);
}

TEST_F(UartTest, InterruptIdentification) {
    SetDivisor(1);
    Out(FCR, FCR_ENABLE | 0x40); // trigger at 4 bytes
    Out(IER, IER_RX_DATA | IER_THRE | IER_MODEM_STATUS);
    // Enabling the interrupt while the transmitter is already empty raises it at once.
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_THRE);
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_NONE); // reading it cleared the THRE interrupt
    uart.sendToUart('a');
    AdvanceTo(Now() + ByteTimeNs(1));
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_NONE); // below the trigger level
    // The single byte stays below the trigger level, but after four byte times without traffic the
    // timeout reports it, so that a short message is not left lying.
    AdvanceTo(Now() + 4 * ByteTimeNs(1));
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_CHAR_TIMEOUT);
    // Taking the byte out ends the timeout. It ranks above the modem status and would hide it in
    // IIR.
    In(RBR);
    uart.setCts(true);
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_MODEM_STATUS);
    // Read for its effect only: it clears the delta and with it the interrupt.
    In(MSR);
    EXPECT_EQ(In(IIR), IIR_FIFOS_ON | IIR_NONE);
}

TEST_F(UartTest, BreakOnTheLineArrivesAsAFlaggedZeroByte) {
    SetDivisor(1);
    uart.setBreakInput(true);
    AdvanceTo(Now() + 2 * ByteTimeNs(1));
    // All three bits are taken from a single read, since reading LSR clears the error bits.
    EXPECT_EQ(In(LSR) & (LSR_DR | LSR_BI | LSR_FE), LSR_DR | LSR_BI | LSR_FE);
    EXPECT_EQ(In(RBR), 0);
    uart.setBreakInput(false);
}

TEST_F(UartTest, WritesToTheStatusRegistersAreLogged) {
    Out(LSR, 0x12);
    Out(MSR, 0x34);
    ASSERT_EQ(uart.unhandledLog().size(), 2u);
    // The log holds the full port address: 0x3F8 + 5 for LSR and 0x3F8 + 6 for MSR.
    EXPECT_EQ(uart.unhandledLog()[0], "out 0x03FD 0x12");
    EXPECT_EQ(uart.unhandledLog()[1], "out 0x03FE 0x34");
}

TEST_F(UartTest, DifferentRatesGarbleBothDirections) {
    SetDivisor(1); // 115200
    Out(FCR, FCR_ENABLE);
    far.baud = 9600;
    for (uint8_t b : {0x00, 0x55, 0xA5, 0xFF})
        Out(THR, b);
    for (uint8_t b : {0x00, 0x55, 0xA5, 0xFF})
        uart.sendToUart(b);
    // Waits by the slower rate, 9600, at which four bytes need four of these byte times.
    AdvanceTo(Now() + 10 * ByteTimeNs(12));
    // The length is given because the text begins with a zero byte and would otherwise be taken as
    // empty.
    std::string intact = std::string("\x00\x55\xA5\xFF", 4);
    EXPECT_NE(far.text(), intact);
    std::string got;
    while (In(LSR) & LSR_DR)
        got += char(In(RBR));
    EXPECT_NE(got, intact);

    far.bytes.clear();
    // The error adds up to about a tenth of a bit by the stop bit, so each sample still falls
    // inside its own bit.
    far.baud = 115200 * 1.01; // within a receiver's tolerance
    for (uint8_t b : {0x00, 0x55, 0xA5, 0xFF})
        Out(THR, b);
    AdvanceTo(Now() + 10 * ByteTimeNs(1));
    EXPECT_EQ(far.text(), intact);
}

TEST(SampleAcrossRates, WhatAReceiverMakesOfAByte) {
    struct Case {
        const char* name;
        uint8_t sent;
        double sender, receiver;
        bool arrives;
        uint8_t received;
        bool framingError;
    };
    // Bits go out lowest first and are sampled in the middle of the receiver's bits. At twice the
    // rate, samples fall at 0.75, 1.25, 1.75 and so on of the sender's bits. For 0b00001111 the
    // first hits the start bit and gives 0, the next seven hit bits 0 to 3 and give 1, hence
    // 0b11111110. The stop sample at 4.75 is bit 3 again: 1 here, but 0 for a zero byte, which
    // makes the framing error.
    const Case cases[] = {
        {"same rate", 0xA5, 9600, 9600, true, 0xA5, false},
        {"2 % apart", 0x3C, 9600, 9792, true, 0x3C, false},
        // The receiver at twice the rate sees each sent bit twice and ends in bit 4.
        // A receiver at twice the rate sees each sent bit twice and takes bit 3 as its stop bit.
        {"receiver twice as fast", 0b00001111, 9600, 19200, true, 0b11111110, false},
        {"zero, receiver twice as fast", 0x00, 9600, 19200, true, 0x00, true},
        // A receiver at half the rate takes every other bit and then the idle line.
        {"receiver half as fast", 0b01010100, 19200, 9600, true, 0xFF, false},
        // The whole byte is over before the receiver checks its start bit.
        {"sender much faster", 0xFF, 115200, 9600, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t got = 0;
        bool fe = false;
        ASSERT_EQ(sim::SampleAcrossRates(c.sent, c.sender, c.receiver, &got, &fe), c.arrives);
        // No byte was taken up, so there is no value or flag to compare.
        if (!c.arrives) continue;
        EXPECT_EQ(got, c.received);
        EXPECT_EQ(fe, c.framingError);
    }
}

TEST_F(UartTest, LineErrorsFlipOneBitPerHitByte) {
    SetDivisor(1);
    double probability = 1.0;
    // The probability is captured by reference, so the assignment further down takes effect
    // without setting the line errors again.
    uart.setLineErrors([&] { return probability; }, 7);
    Out(FCR, FCR_ENABLE);
    // With zeros sent, the number of ones received is the number of flipped bits.
    for (int i = 0; i < 8; ++i)
        Out(THR, 0x00);
    AdvanceTo(Now() + 10 * ByteTimeNs(1));
    ASSERT_EQ(far.bytes.size(), 8u);
    for (const auto& b : far.bytes)
        EXPECT_EQ(__builtin_popcount(b.value), 1);
    far.bytes.clear();
    probability = 0.0;
    Out(THR, 0x00);
    AdvanceTo(Now() + 2 * ByteTimeNs(1));
    EXPECT_EQ(far.text(), std::string(1, '\0'));
}

} // namespace
