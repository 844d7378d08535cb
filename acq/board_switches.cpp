// The switch register (noise diodes or Dicke switches) and the blower heater.
#include "acq/board.h"
#include "core/config/hardware_config.h"

namespace {

void SendSwitchFrame(int32_t word, int plainBits) {
    if (HwConfig.VerifyLca != 0)
        BoardSendCommandVerified(word, 8);
    else
        BoardSendCommand(word, plainBits);
}

int32_t ApplySwitch(int32_t state, int32_t bit, int request) {
    if (request == 1) return state | bit;
    if (request == 0) return state & ~bit;
    return state;
}

} // namespace

// 1 switches on, 0 off, any other value leaves the switch as it is.
void SetSwitches(int sw0, int sw1) {
    Board.SwitchState = ApplySwitch(Board.SwitchState, 1, sw0);
    Board.SwitchState = ApplySwitch(Board.SwitchState, 2, sw1);
    SendSwitchFrame(Board.SwitchState * 16 + 4, 6);
}

void SetBlowerHeater(int on) {
    if (Board.HeaterHeldByHost) return;
    SendSwitchFrame((on ? 1 : 0) * 16 + 7, 8);
}
