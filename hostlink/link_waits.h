// Counted waits of the host link. Each step polls one status register of COM1; the link's
// time-out unit T (LinkTimeoutCount) is the number of steps that take five seconds. Each wait
// has its own time-out; the repetitions of a refused frame are bounded by a count.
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
// How often one exchange repeats a refused frame (or, two-wire, a chunk with a garbled answer).
// A count, not a time, so that a full frame at the slowest rate (about 52 s at 50 baud, ten
// units T) gets as many tries as a short one at 115200; sixteen refusals in a row mean the
// line is unusable. The longest hold is then 17 attempts of the frame.
constexpr int32_t MAX_FRAME_REPEATS = 16;
// Whether the exchange may repeat once more; counts the repetition.
bool MayRepeatExchange();
