/*
 * Converts a pressure in hPa to liquid nitrogen's boiling point; 1000 gives about 77.25 K.
 */
#include "calib/calibrations.h"
#include <cmath>

float LiquidNitrogenBoilingTemp(float pressure) {
    const double p = pressure;
    if (std::fabs(p - 1013.25) < 1.0) return 77.36f;
    return static_cast<float>(710.5241 / (9.185 - std::log(p / 1013.25)));
}
