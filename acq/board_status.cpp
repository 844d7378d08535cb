// The board's 4-bit status word and the rain evaluation built on it.
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "core/state.h"

int32_t ReadBoardStatus() {
    BoardSendCommand(8, 4);
    DelayMs(1);
    return BoardReadWord(4);
}

int32_t IsElevationBusy() {
    return (ReadBoardStatus() >> 3) & 1;
}
int32_t IsAuxDriveBusy() {
    return (ReadBoardStatus() >> 2) & 1;
}
int32_t ReadRainInput() {
    return (ReadBoardStatus() >> 1) & 1;
}

int32_t ReadRainFlag() {
    int32_t rain = 0;
    switch (HwConfig.RainSensorReadout) {
    case 0: // shutter module: after the query, status bit 2 set means dry
        BoardSendCommand(0x31, 20);
        DelayMs(1);
        rain = IsAuxDriveBusy() ? 0 : 1;
        break;
    case 1:
        rain = ReadHousekeepingVolts(7, 1) > 1.5f ? 1 : 0;
        break;
    case 2:
        rain = ReadRainInput();
        break;
    case 3:
        rain = ReadRainInput() ? 0 : 1;
        break;
    default:
        rain = 0;
        break;
    }
    SetStatusBits(STATUS_RAIN, rain);
    return rain;
}
