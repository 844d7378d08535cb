// Both computer versions' ways to the board, and the chipset's index/data register file.
#include "board_port_driver.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

using test::BoardPortDriver;

// Runs the same checks once through each computer version's ports, with a fresh driver and board
// each time, so nothing carries over from version 0 to version 1. The expected results do not
// depend on `pc`; only the route to the board does.
TEST(PcVersions, BothPortsReachTheSameBoard) {
    for (int pc = 0; pc <= 1; ++pc) {
        BoardPortDriver d(R"({"scene": {"fixed_temperature": 200.0}})", pc);
        EXPECT_GT(d.detector(6), 10000) << "PcVersion " << pc;
        EXPECT_GT(d.housekeeping(8, 1), 30000);
        d.sendCommand(0x34, 6);
        EXPECT_EQ(d.board().switches(), 3);
        // One command each for the detector reading, the housekeeping reading and the switch
        // command.
        EXPECT_EQ(d.board().commands().size(), 3u);
        EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
    }
}

TEST(PcVersions, TheSetUpOfVersionZeroGoesThroughTheChipsetRegisters) {
    BoardPortDriver d("{}", 0);
    const sim::Chipset& c = d.world().chipset();
    // A reset leaves these two bits set (0x39 then reads 0x03), so zero here shows that the
    // driver's set-up has cleared them.
    EXPECT_EQ(c.registerValue(0x39) & 0x03, 0);
    EXPECT_EQ(c.registerValue(0xA5), 0x1F);
    EXPECT_EQ(c.registerValue(0x3E), 0xE0);
    // The data port 0x23 acts on the register last selected through 0x22. The write and read below
    // select nothing, so they rely on the set-up having left the index at 0xA9.
    EXPECT_EQ(c.index(), 0xA9);
    // Output pins read back their latch, input pins the board's lines.
    d.world().bus.out(0x23, 0x0C);
    EXPECT_EQ(d.world().bus.in(0x23) & 0x1F, 0x0C);
}

TEST(PcVersions, VersionOneNeedsItsDirectionRegister) {
    BoardPortDriver d("{}", 1);
    EXPECT_EQ(d.world().bus.in(0x98), 0x1F);
    // Turns all five pins from outputs (0x1F) into inputs. The command is then still clocked out
    // by the driver, but the board sees no levels from it: the switches stay at 0 and one
    // violation is recorded.
    d.world().bus.out(0x98, 0x00);
    d.sendCommand(0x34, 6);
    EXPECT_EQ(d.board().switches(), 0) << "pins set as inputs drive nothing";
    EXPECT_EQ(d.board().violations().size(), 1u);
}

TEST(Chipset, IsARegisterFileWithObservedWrites) {
    BoardPortDriver d("{}", 1);
    sim::Chipset& c = d.world().chipset();
    std::vector<std::pair<int, int>> seen;
    c.addWriteObserver([&](uint8_t index, uint8_t value) {
        // Keeps only the registers written below, so writes to other indexes, such as 0x10 further
        // down, never enter `seen`.
        if (index >= 0x37 && index <= 0x3C) seen.emplace_back(index, value);
    });
    const std::pair<int, int> arming[] = {{0x38, 0xD0}, {0x39, 0x00}, {0x3A, 0x00},
                                          {0x3B, 0x40}, {0x37, 0x40}, {0x3C, 0x40}};
    for (auto [index, value] : arming) {
        d.world().bus.out(0x22, uint8_t(index));
        d.world().bus.out(0x23, uint8_t(value));
    }
    // The vectors are compared element by element, so the order counts as well as the values: 0x37
    // must be seen after 0x3B, not in numerical order.
    const std::vector<std::pair<int, int>> expected(std::begin(arming), std::end(arming));
    EXPECT_EQ(seen, expected);
    d.world().bus.out(0x22, 0x3B);
    EXPECT_EQ(d.world().bus.in(0x23), 0x40);
    EXPECT_EQ(d.world().bus.in(0x22), 0x3B);
    d.world().bus.out(0x22, 0x10);
    d.world().bus.out(0x23, 0x5A);
    EXPECT_EQ(c.registerValue(0x10), 0x5A);
    // A reset does not zero the whole file: 0x10 loses its 0x5A and becomes 0, while 0x39 goes to
    // 0x03.
    d.world().resetComputer();
    EXPECT_EQ(c.registerValue(0x10), 0x00);
    EXPECT_EQ(c.registerValue(0x39), 0x03) << "the board pins fall back to their other use";
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

TEST(PcVersions, AComputerResetMakesTheBoardStartItsInterfaceOver) {
    BoardPortDriver d("{}", 0);
    d.shiftOut(0x3, 3); // half a frame when the reset comes
    d.world().resetComputer();
    // The reset has undone the register set-up, so the ports must be initialised again before a
    // command can reach the board. If the three old bits were still counted, the six new ones
    // would not decode as exactly one command.
    d.init();
    d.sendCommand(0x24, 6);
    EXPECT_EQ(d.board().commandTexts(), std::vector<std::string>{"switches state=2"});
    EXPECT_TRUE(d.board().violations().empty()) << d.board().violationSummary();
}

} // namespace
