// Frames of the elevation stepper, the auxiliary drive (IRR mirror or external axis) and their
// encoders. The sequences around them belong to the positioner.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "devices/positioner.h"
#include <cstdlib>

namespace {

void ExtraClockPulses(int n) {
    for (int i = 0; i < n; ++i)
        BoardClockPulse();
}

int32_t ReadEncoderOnce(int32_t command) {
    BoardSendCommand(command, 6);
    DelayMs(5);
    int32_t count = 0;
    for (int bit = 0; bit < 12; ++bit) {
        if (PortIn(Board.BoardPort) & BOARD_DIN) count |= 1 << bit;
        BoardClockPulse();
    }
    BoardEnablePulse();
    return count;
}

// Reads until two consecutive readings agree within 2 counts; a reading that never settles
// gives the last one.
int32_t ReadEncoder(int32_t command) {
    int32_t previous = 100000;
    int32_t reading = 0;
    for (int i = 0; i < BOARD_ENCODER_READINGS; ++i) {
        reading = ReadEncoderOnce(command);
        if (std::abs(reading - previous) <= 2) break;
        previous = reading;
    }
    return reading;
}

} // namespace

void SendElevationMove(int mode, int direction, int steps) {
    const bool fine = HwConfig.ElevStepperResolution == 1;
    const int32_t word = (steps << (fine ? 8 : 10)) + (mode + 2 * direction) * 16 + 6;
    BoardSendCommand(word, 20);
    DelayMs(1);
    ExtraClockPulses(fine ? 12 : 10);
    BoardEnablePulse();
    Positioner.MotionFlags |= MOTION_ELEVATION;
    DelayMs(10);
}

void SendAuxMove(int direction, int steps, int axis) {
    if (axis == AUX_AXIS_EXTERNAL) {
        BoardSendCommand(steps * 256 + direction * 32 + 17, 20);
        DelayMs(1);
        ExtraClockPulses(12);
    } else {
        BoardSendCommand(steps * 1024 + (2 * direction + 1) * 16 + 1, 20);
        DelayMs(1);
        ExtraClockPulses(10);
    }
    BoardEnablePulse();
    DelayMs(1);
}

int32_t ReadElevationEncoderRaw() {
    return ReadEncoder(0x26);
}
int32_t ReadAuxEncoderRaw() {
    return ReadEncoder(0x21);
}
