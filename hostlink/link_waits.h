// Counted waits of the host link. Each step polls one status register of COM1; the link's
// time-out unit T (LinkTimeoutCount) is the number of steps that take five seconds. Every wait
// adds its steps to HostLink.ExchangeSteps, which bounds the repetitions of a frame exchange.
#pragma once

#include <cstdint>

// T / divisor: 1 for about 5 s, 2 for 2.5 s, 4 for 1.25 s, 5 for 1 s, 10 for 0.5 s.
int32_t LinkSteps(int32_t divisor);
// Waits until any line of the mask reads high (high = true) or all read low; returns the modem
// status that ended the wait, or -1 after `steps` polls.
int32_t WaitForModemLines(uint8_t mask, bool high, int32_t steps);
// Waits for a received byte; 0 after `steps` polls of the line status.
int32_t WaitForByte(uint8_t* byte, int32_t steps);
// Waits until the transmit holding register and the transmitter are both empty.
int32_t WaitForTransmitterEmpty(int32_t steps);
// A refused frame is repeated only while its exchange has waited less than one unit T in all.
bool MayRepeatExchange();
