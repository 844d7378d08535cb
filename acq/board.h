// The data acquisition board: detectors, housekeeping inputs, switches, heater, rain, cycle,
// and the frames of the mirror drives. The board hangs off one byte-wide port driven as a
// bit-banged synchronous serial interface.
#pragma once

#include "core/io_ports.h"
#include <cstdint>

// Bits of the board port.
constexpr uint8_t BOARD_CLK = 0x01;
constexpr uint8_t BOARD_STROBE = 0x02;
constexpr uint8_t BOARD_DOUT = 0x04;
constexpr uint8_t BOARD_EN = 0x08;
constexpr uint8_t BOARD_READY = 0x20;
constexpr uint8_t BOARD_DIN = 0x40;
constexpr uint8_t BOARD_CYCLE = 0x80;

constexpr double COUNTS_PER_VOLT = 13107.2; // 16-bit converter over 5 V

// Polls of READY before a conversion counts as timed out.
constexpr int BOARD_READY_POLLS = 2000;
// Attempts of a verified frame, and double reads of a verified conversion, before the board
// counts as faulty for this operation.
constexpr int BOARD_VERIFY_ATTEMPTS = 10;
constexpr int BOARD_DOUBLE_READ_ATTEMPTS = 10;
// Failed conversions after which ReadHousekeepingVolts gives up.
constexpr int HOUSEKEEPING_MAX_FAILURES = 5;
// Polls of the cycle signal per half period before WaitBoardCycles gives up (a half period is
// 50 ms; one poll costs at least two port accesses).
constexpr int32_t BOARD_CYCLE_POLLS = 200000;
// Encoder readings before ReadElevationEncoderRaw / ReadAuxEncoderRaw settle for the last one.
constexpr int BOARD_ENCODER_READINGS = 20;

// The auxiliary axis of SendAuxMove.
constexpr int AUX_AXIS_IRR = 0;
constexpr int AUX_AXIS_EXTERNAL = 1;

struct BoardState {
    uint16_t BoardPort = BOARD_PORT_PC0;
    uint8_t BoardShadow = BOARD_EN; // last value written to BoardPort
    int32_t SwitchState = 0;        // bit 0 switch 1, bit 1 switch 2
    int32_t HeaterHeldByHost = 0;
};

extern BoardState Board;

// Low-level port operations (also used by the positioner's drive sequences).
void BoardClockPulse();
void BoardStrobe();
void BoardSetEnable(int on);
void BoardEnablePulse();
void BoardShiftOut(int32_t word, int n);
void BoardSendCommand(int32_t word, int n);
// 1 once the board has read back the word and been strobed; 0 when the read-back never agreed
// (the word is then not strobed).
int32_t BoardSendCommandVerified(int32_t word, int n);
int32_t BoardReadWord(int n);

void InitBoard();

// Conversions: the raw 16-bit count; ok = 0 and count 0 on a time-out.
int32_t ReadDetector(int receiver, int channel, int32_t* ok);
int32_t ReadHousekeepingRaw(int input, int32_t* ok);
float ReadHousekeepingVolts(int input, int samples);
// The board channel that receiver 1's channel c is wired to; -1 when the wiring code gives none.
int ReceiverOneBoardChannel(int channel, int order);

int32_t ReadBoardStatus();
int32_t IsElevationBusy();
int32_t IsAuxDriveBusy();
int32_t ReadRainInput();

void SetSwitches(int sw0, int sw1);
void SetBlowerHeater(int on);
int32_t ReadRainFlag();
// 1 after n rising edges of the cycle signal; 0 when the signal stopped toggling.
int32_t WaitBoardCycles(int n);

void SendElevationMove(int mode, int direction, int steps);
int32_t ReadElevationEncoderRaw();
void SendAuxMove(int direction, int steps, int axis);
int32_t ReadAuxEncoderRaw();
