// Detector and housekeeping conversions: a command frame, the wait for READY, the 16-bit
// result; verified frames add the read-back and the double read of the result.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"

namespace {

bool WaitReady() {
    for (int poll = 0; poll < BOARD_READY_POLLS; ++poll)
        if (PortIn(Board.BoardPort) & BOARD_READY) return true;
    return false;
}

void EnableLowHigh() {
    BoardSetEnable(0);
    BoardSetEnable(1);
}

int32_t ConvertPlain(int32_t word, int bits, int32_t* ok) {
    BoardSendCommand(word, bits);
    if (!WaitReady()) {
        *ok = 0;
        return 0;
    }
    *ok = 1;
    return BoardReadWord(16);
}

int32_t ConvertVerified(int32_t word, int32_t* ok) {
    *ok = 0;
    // A frame the board never read back correctly started nothing.
    if (!BoardSendCommandVerified(word, 8)) return 0;
    if (!WaitReady()) {
        EnableLowHigh();
        return 0;
    }
    for (int attempt = 0; attempt < BOARD_DOUBLE_READ_ATTEMPTS; ++attempt) {
        const int32_t first = BoardReadWord(16);
        const int32_t second = BoardReadWord(16);
        if (first == second) {
            EnableLowHigh();
            *ok = 1;
            return first;
        }
    }
    EnableLowHigh();
    return 0;
}

int32_t Convert(int32_t word, int plainBits, int32_t* ok) {
    int32_t dummy = 0;
    if (!ok) ok = &dummy;
    if (HwConfig.VerifyLca == 0) return ConvertPlain(word, plainBits, ok);
    return ConvertVerified(word, ok);
}

} // namespace

int ReceiverOneBoardChannel(int c, int order) {
    switch (order) {
    case 1:
        return 1 - c;
    case 2:
        return c;
    case 3:
        return 2 - c;
    case 4: {
        const int d = c + 1;
        if (d == 7) return 7;
        return d < 4 ? 3 - d : 10 - d;
    }
    case 5:
        if (c == 7) return 7;
        return c < 4 ? 3 - c : 10 - c;
    case 6:
        return c < 3 ? 2 - c : 10 - c;
    default:
        return -1;
    }
}

int32_t ReadDetector(int receiver, int channel, int32_t* ok) {
    const int boardChannel =
        receiver == 1 ? ReceiverOneBoardChannel(channel, Radiometer.Receiver1ChannelOrder)
                      : channel;
    // A wiring code or channel that names no board input converts nothing.
    if (boardChannel < 0 || boardChannel > 7 || (receiver != 1 && receiver != 2)) {
        if (ok) *ok = 0;
        return 0;
    }
    const int address = 2 * boardChannel + receiver - 1;
    return Convert(address * 16, 8, ok);
}

int32_t ReadHousekeepingRaw(int input, int32_t* ok) {
    if (input < 1 || input > 8) {
        if (ok) *ok = 0;
        return 0;
    }
    return Convert((input - 1) * 16 + 2, 7, ok);
}
