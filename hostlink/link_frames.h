// The two cable modes' frame transfers; SendFrame and ReceiveFrame choose between them.
#pragma once

#include <cstdint>

// The receiver keeps the bytes after the length byte: kind, data, S1, S2.
constexpr int32_t RECEIVE_KEEP = 254;

int32_t SendFrameSixWire(const uint8_t* frame, int32_t length);
int32_t ReceiveFrameSixWire(uint8_t* buffer, int32_t* n, int32_t* kind);
int32_t SendFrameTwoWire(const uint8_t* frame, int32_t length);
int32_t ReceiveFrameTwoWire(uint8_t* buffer, int32_t* n, int32_t* kind);
