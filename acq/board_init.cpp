#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/io_ports.h"
#include "core/platform/platform.h"

BoardState Board;

namespace {

// The chipset's configuration registers, through which the first PC version reaches the board.
constexpr uint16_t GPIO_INDEX_PORT = CHIPSET_INDEX_PORT;
constexpr uint16_t GPIO_DATA_PORT = BOARD_PORT_PC0;

void WriteChipsetRegister(uint8_t index, uint8_t value) {
    PortOut(GPIO_INDEX_PORT, index);
    PortOut(GPIO_DATA_PORT, value);
}

// On the first PC version the board port is a general-purpose I/O register of the chipset:
// its pins are switched to I/O, then its register stays selected so that every later access
// to the data port reaches it.
void SetUpChipsetPort() {
    PortOut(GPIO_INDEX_PORT, 0x39);
    const uint8_t pins = PortIn(GPIO_DATA_PORT);
    PortOut(GPIO_DATA_PORT, static_cast<uint8_t>(pins & ~0x03));
    WriteChipsetRegister(0xA5, 0x1F);
    WriteChipsetRegister(0x3E, 0xE0);
    PortOut(GPIO_INDEX_PORT, 0xA9);
    Board.BoardPort = GPIO_DATA_PORT;
}

} // namespace

void InitBoard() {
    if (HwConfig.PcVersion == 1) {
        Board.BoardPort = BOARD_PORT_PC1;
        PortOut(BOARD_SETUP_PORT_PC1, 0x1F);
    } else {
        SetUpChipsetPort();
    }
    Board.BoardShadow = BOARD_EN;
    PortOut(Board.BoardPort, Board.BoardShadow);
    BoardSetEnable(1);
    CalibrateDelay();
    DelayMs(20);
}
