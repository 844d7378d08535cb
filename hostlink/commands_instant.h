// The instant measurements the host starts (U3, U4, U8, U9) and fetches (U5, U6, T6).
#pragma once

#include <cstdint>

struct InstantMeasurementState {
    // 1 when a result is ready; 0 while a measurement runs or after the result was sent.
    uint8_t InstantState = 0;
};

extern InstantMeasurementState Instant;
