// Physical and Rayleigh-Jeans temperatures of a channel, and the detector models that turn an
// integrated voltage into a brightness temperature.
#include "acq/calibration.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include <cmath>

namespace {

double PlanckFactorOf(int receiver, int channel) {
    return Radiometer.PlanckFactor[SlotOf(receiver, channel)];
}

} // namespace

// A channel without a frequency has no Planck correction: both forms are the same.
float ToRayleighJeansTemp(int receiver, int channel, float t) {
    if (!(t > 0.0f)) return 0.0f;
    const double b = PlanckFactorOf(receiver, channel);
    if (b <= 0.0) return t;
    return static_cast<float>(b / (std::exp(b / t) - 1.0));
}

float ToPhysicalTemp(int receiver, int channel, float x) {
    if (!(x > 0.0f)) return 0.0f;
    const double b = PlanckFactorOf(receiver, channel);
    if (b <= 0.0) return x;
    return static_cast<float>(b / std::log(b / x + 1.0));
}

float VoltageToBrightnessTemp(int receiver, int channel, float volts) {
    const int s = SlotOf(receiver, channel);
    const double ratio = static_cast<double>(volts) / Calibration.Gain[s];
    double x;
    if (HwConfig.DickeSwitching)
        x = ratio - Calibration.Tsys[s];
    else
        x = std::pow(ratio, 1.0 / Calibration.Alpha[s]) - Calibration.Tsys[s];
    return ToPhysicalTemp(receiver, channel, static_cast<float>(x));
}
