// Little-endian values in host-link messages. Each Put writes at buffer[*position] and advances
// the position; each Get reads there.
#pragma once

#include <cstdint>

void PutUint8(uint8_t* buffer, int32_t* position, int32_t value);
void PutInt16(uint8_t* buffer, int32_t* position, int32_t value);
void PutInt32(uint8_t* buffer, int32_t* position, int32_t value);
void PutFloat(uint8_t* buffer, int32_t* position, float value);
void PutBytes(uint8_t* buffer, int32_t* position, const void* bytes, int32_t n);
// A physical value as int16 = value x factor, truncated toward zero; the low 16 bits of the
// product go on the wire (1013.2 hPa x 50 travels as 50660).
void PutScaled(uint8_t* buffer, int32_t* position, double value, double factor);

int32_t GetInt16(const uint8_t* buffer, int32_t position);
uint16_t GetUint16(const uint8_t* buffer, int32_t position);
int32_t GetInt32(const uint8_t* buffer, int32_t position);
float GetFloat(const uint8_t* buffer, int32_t position);
