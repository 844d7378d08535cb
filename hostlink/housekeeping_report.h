// The housekeeping part of the host's data poll, shared with the housekeeping summary (M2).
#pragma once

#include <cstdint>

constexpr uint8_t HOUSEKEEPING_NEW_RECEIVER_TEMPS = 0x01;
constexpr uint8_t HOUSEKEEPING_NEW_METEO = 0x02;
constexpr uint8_t HOUSEKEEPING_RAIN = 0x04;
constexpr uint8_t HOUSEKEEPING_AZIMUTH_EVENT = 0x08;

// Writes the housekeeping flags byte (the rain input read afresh) and the receiver and
// meteorological blocks of its bits 0 and 1. With markSent the blocks count as delivered.
void PutHousekeepingReport(uint8_t* out, int32_t* position, int markSent);
