// The boundary-layer scan: a constant-angle measurement interrupted, at most every TpblPeriode
// seconds, by an elevation scan over the definition's boundary-layer angles.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int32_t BL_MATRIX_VALUES = 200;

// Bits of BlFlags.
constexpr uint8_t BL_FLAG_RAIN = 0x01;
constexpr uint8_t BL_FLAG_OTHER_SIDE = 0x20;
constexpr uint8_t BL_FLAG_BOTH_SIDES = 0x40;
constexpr uint8_t BL_FLAG_SECOND_RECORD = 0x60;

struct BoundaryLayerState {
    int32_t BlFirst = 1;
    InstrumentTime NextBlScan = 0;
    InstrumentTime BlScanTime = 0;
    uint8_t BlFlags = 0;
    // Compact channel c, angle k at c * (A + 1) + k; the air temperature at c * (A + 1) + A.
    float BlbData[BL_MATRIX_VALUES] = {};
    float SecondSide[BL_MATRIX_VALUES] = {};
    // 1 once a definition was found whose scan matrix cannot hold its angles (or has none):
    // its boundary-layer scans are left out and the constant-angle measurement goes on.
    int32_t Refused = 0;
};

extern BoundaryLayerState BoundaryLayer;

// 0..3 from the boundary-layer selector 3..6.
int32_t BoundaryLayerVariant();
// Samples per angle for a scan time and an angle count (even; 0 without angles).
int32_t BoundaryLayerSamples(int32_t integrationTime, int32_t angles);
// Whether the definition's scan fits the matrix: at least one angle, and every channel's
// temperatures and the air temperature within BL_MATRIX_VALUES.
bool BoundaryLayerScanFits();
void BoundaryLayerScan();
