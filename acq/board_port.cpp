// The board's bit-banged serial interface: every output change goes into the shadow byte and
// the whole byte is written to the port.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"

namespace {

// Every setter ends here, so the shadow must already hold the levels of all output lines.
void WriteShadow() {
    PortOut(Board.BoardPort, Board.BoardShadow);
}

void SetBit(uint8_t bit, bool on) {
    if (on)
        Board.BoardShadow = static_cast<uint8_t>(Board.BoardShadow | bit);
    else
        Board.BoardShadow = static_cast<uint8_t>(Board.BoardShadow & ~bit);
    WriteShadow();
}

// Meets the board's minimum strobe and read-back set-up times without a timed delay.
void ShortPause() {
    volatile int sink = 0;
    for (int i = 0; i < 50; ++i)
        sink = sink + 1;
}

// Each bit is sampled before its clock pulse, so the first one must be on the line when the call
// starts. Levels 1, 0, 1, 0 build up as 1, 2, 5, 10.
int32_t ReadBitsMsbFirst(int n) {
    int32_t value = 0;
    for (int i = 0; i < n; ++i) {
        const int bit = (PortIn(Board.BoardPort) & BOARD_DIN) ? 1 : 0;
        BoardClockPulse();
        value = value * 2 + bit;
    }
    return value;
}

} // namespace

void BoardClockPulse() {
    SetBit(BOARD_CLK, true);
    SetBit(BOARD_CLK, false);
}

void BoardStrobe() {
    SetBit(BOARD_STROBE, true);
    ShortPause();
    SetBit(BOARD_STROBE, false);
}

void BoardSetEnable(int on) {
    SetBit(BOARD_EN, on != 0);
}

void BoardEnablePulse() {
    SetBit(BOARD_EN, false);
    DelayMs(1);
    SetBit(BOARD_EN, true);
}

void BoardShiftOut(int32_t word, int n) {
    for (int bit = n - 1; bit >= 0; --bit) {
        // The data level is set while the clock is low and stays put through the pulse that
        // follows.
        SetBit(BOARD_DOUT, ((word >> bit) & 1) != 0);
        BoardClockPulse();
    }
}

void BoardSendCommand(int32_t word, int n) {
    BoardShiftOut(word, n);
    BoardStrobe();
}

// The read-back is 8 bits long whatever n is, so only a word in 0..255 can match; any other word
// uses up the attempts and gives 0.
int32_t BoardSendCommandVerified(int32_t word, int n) {
    for (int attempt = 0; attempt < BOARD_VERIFY_ATTEMPTS; ++attempt) {
        BoardShiftOut(word, n);
        SetBit(BOARD_EN, false);
        // Setting 2 needs one clock pulse under a high strobe before the echo is read; the other
        // settings just pause.
        if (HwConfig.VerifyLca == 2) {
            SetBit(BOARD_STROBE, true);
            BoardClockPulse();
            SetBit(BOARD_STROBE, false);
        } else {
            ShortPause();
        }
        const int32_t echo = ReadBitsMsbFirst(8);
        // Enable goes high again before the comparison, so a failed attempt also leaves the board
        // enabled for the next one.
        SetBit(BOARD_EN, true);
        if (echo == word) {
            BoardStrobe();
            return 1;
        }
    }
    return 0;
}

int32_t BoardReadWord(int n) {
    return ReadBitsMsbFirst(n);
}
