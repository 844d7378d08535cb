#include "core/config/radiometer_type_table.h"

namespace {

// clang-format off
// Channel sets that several types share.
#define HUMIDITY_BAND_7 {22.24f, 23.04f, 23.84f, 25.44f, 26.24f, 27.84f, 31.40f}
#define OXYGEN_BAND_7 {51.26f, 52.28f, 53.86f, 54.94f, 56.66f, 57.30f, 58.00f}
#define WATER_LINE_183_6 {183.91f, 184.81f, 185.81f, 186.81f, 188.31f, 190.81f}
#define NONE {}

// Columns: type, name, N1, receiver-1 GHz, N2, receiver-2 GHz,
//   Tsys window R1, R2, gain window R1, R2, receiver-1 window slots, beam width per slot,
//   R1 present, R2 present, sky tip {R1, R2}, noise diode {R1, R2}, internal target,
//   manual target change, split hot-load sensors, fit non-linearity, dual housing R1,
//   receiver-2 frequency correction, sky tip minimum channels, second mirror axis,
//   receiver-1 channel order,
//   elevation steps per turn (0: by the stepper), no elevation mirror, elevation home at 0,
//   no noise switching R1, DelT written on save, second-housing diode bit, diode marks per
//   housing.
const RadiometerTypeRow ROWS[RADIOMETER_TYPE_COUNT] = {
    {1, "ZYL-R01", 0, NONE, 7, OXYGEN_BAND_7,
     0, 20, 0, 20, 0, NONE,
     0, 1, {0, 0}, {0, 1}, 0, 0, 0, 1, 0, 1, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0},
    {2, "ZYL-R02", 7, HUMIDITY_BAND_7, 0, NONE,
     20, 0, 40, 0, 7, {4.3f, 4.1f, 4.0f, 3.7f, 3.6f, 3.4f, 3.0f},
     1, 0, {1, 0}, {1, 0}, 0, 0, 0, 1, 0, 0, 5, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {3, "ZYL-R03", 7, HUMIDITY_BAND_7, 7, OXYGEN_BAND_7,
     10, 10, 40, 20, 7, {4.3f, 4.1f, 4.0f, 3.7f, 3.6f, 3.4f, 3.0f},
     1, 1, {1, 0}, {1, 1}, 0, 0, 0, 1, 0, 1, 5, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {4, "ZYL-R04", 2, {15.3f, 90.0f}, 0, NONE,
     30, 0, 20, 0, 2, {7.0f, 4.1f},
     1, 0, {1, 0}, {1, 0}, 0, 1, 1, 0, 1, 0, 1, 0, 5,
     0, 0, 0, 0, 0, 1, 0},
    {5, "ZYL-R05", 6, WATER_LINE_183_6, 7, OXYGEN_BAND_7,
     20, 20, 40, 20, 7, {1.3f, 1.3f, 1.3f, 1.3f, 1.3f, 1.3f},
     1, 1, {0, 0}, {1, 1}, 0, 0, 0, 1, 0, 1, 0, 0, 4,
     0, 0, 0, 0, 0, 0, 0},
    {6, "ZYL-R06", 2, {90.0f, 150.0f}, 0, NONE,
     30, 0, 20, 0, 2, {1.8f, 1.6f},
     1, 0, {1, 0}, {1, 0}, 0, 0, 0, 0, 1, 0, 1, 0, 1,
     0, 0, 0, 0, 0, 1, 0},
    {7, "ZYL-R07", 2, {36.5f, 90.0f}, 0, NONE,
     20, 0, 20, 0, 2, {2.6f, 1.1f},
     1, 0, {1, 0}, {1, 0}, 0, 0, 0, 1, 1, 0, 1, 0, 2,
     0, 0, 0, 0, 0, 1, 1},
    {8, "ZYL-R08", 2, {23.84f, 31.40f}, 0, NONE,
     20, 0, 10, 0, 2, {4.0f, 3.0f},
     1, 0, {1, 0}, {1, 0}, 0, 0, 0, 1, 0, 0, 1, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {9, "ZYL-R09", 2, {23.84f, 31.40f}, 1, {90.0f},
     20, 30, 10, 10, 2, {4.3f, 4.0f, 3.0f, 1.1f},
     1, 1, {1, 1}, {1, 1}, 0, 0, 0, 1, 0, 0, 1, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {10, "ZYL-R10", 3, {90.0f, 149.9f, 150.1f}, 0, NONE,
     0, 0, 0, 0, 3, {1.8f, 1.6f, 1.6f},
     1, 0, {1, 0}, {0, 0}, 0, 0, 0, 0, 1, 0, 1, 1, 3,
     200, 0, 0, 0, 0, 0, 0},
    {11, "ZYL-R11", 7, HUMIDITY_BAND_7, 7, {50.30f, 51.76f, 52.80f, 53.75f, 54.94f, 56.66f, 58.00f},
     30, 30, 40, 20, 7, NONE,
     1, 1, {0, 0}, {1, 1}, 1, 1, 0, 0, 0, 1, 0, 0, 5,
     0, 1, 0, 0, 0, 0, 0},
    {12, "ZYL-R12", 7, {183.91f, 184.81f, 185.81f, 186.81f, 188.31f, 190.81f, 195.96f}, 0, NONE,
     20, 0, 30, 0, 7, NONE,
     1, 0, {0, 0}, {1, 0}, 1, 1, 0, 0, 0, 0, 0, 0, 6,
     100, 0, 1, 1, 1, 0, 0},
    {13, "ZYL-R13", 1, {90.0f}, 4, {120.15f, 121.05f, 122.95f, 127.25f},
     30, 30, 10, 10, 1, NONE,
     1, 1, {0, 0}, {1, 1}, 1, 1, 0, 0, 0, 0, 0, 0, 2,
     0, 1, 0, 0, 0, 0, 0},
    {14, "ZYL-R14", 1, {225.0f}, 0, NONE,
     0, 0, 0, 0, 1, {1.2f},
     1, 0, {1, 0}, {0, 0}, 0, 0, 0, 0, 0, 0, 1, 0, 2,
     0, 0, 0, 0, 0, 0, 0},
    {15, "ZYL-R15", 2, {225.0f, 340.0f}, 0, NONE,
     0, 0, 0, 0, 2, {1.2f, 1.2f},
     1, 0, {1, 0}, {0, 0}, 0, 0, 0, 0, 1, 0, 1, 0, 2,
     0, 0, 0, 0, 0, 0, 0},
    {16, "ZYL-R16", 2, {23.84f, 31.40f}, 2, {72.5f, 82.5f},
     40, 10, 40, 20, 2, {4.0f, 3.0f, 0, 0, 0, 0, 0, 1.6f, 1.3f},
     1, 1, {1, 1}, {1, 1}, 0, 0, 0, 1, 0, 0, 1, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {17, "ZYL-R17", 2, {23.84f, 31.40f}, 7, OXYGEN_BAND_7,
     20, 20, 10, 20, 2, {4.0f, 3.0f},
     1, 1, {1, 0}, {1, 1}, 0, 0, 0, 1, 0, 1, 1, 0, 5,
     0, 0, 0, 0, 0, 0, 0},
    {18, "ZYL-R18", 6, WATER_LINE_183_6, 0, NONE,
     20, 0, 40, 0, 7, NONE,
     1, 0, {0, 0}, {1, 0}, 0, 0, 0, 1, 0, 0, 0, 0, 4,
     0, 0, 0, 0, 0, 0, 0},
};
// clang-format on

#undef HUMIDITY_BAND_7
#undef OXYGEN_BAND_7
#undef WATER_LINE_183_6
#undef NONE

} // namespace

const RadiometerTypeRow* FindRadiometerTypeRow(int32_t type) {
    if (type < 1 || type > RADIOMETER_TYPE_COUNT) return nullptr;
    return &ROWS[type - 1];
}
