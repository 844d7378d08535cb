// Which axes move and where they are, as the data poll and the motion commands report them.
#pragma once

#include <cstdint>

// The reported position (int16) of each axis whose bit is set in `mask`, in the order 0x01
// elevation, 0x10 second axis, 0x02 IRR mirror, 0x04 azimuth.
void PutAxisPositions(uint8_t* buffer, int32_t* position, uint8_t mask);
// MotionFlags, then the positions of the axes it marks as moving.
void PutMotionReport(uint8_t* buffer, int32_t* position);
