// The clear or cloudy sky the radiometer looks at: zenith opacity by frequency from oxygen,
// water vapour and liquid water, and the brightness at an elevation from a mean radiating
// temperature over the cosmic background.
#pragma once

namespace sim {

struct Atmosphere {
    double waterVapourKgM2 = 15.0;
    double liquidWaterKgM2 = 0.0;
    double meanRadiatingTemperature = 275.0;
    double cosmicBackground = 2.73;
};

// Zenith opacity (nepers) at a frequency in GHz.
double ZenithOpacity(const Atmosphere& atmosphere, double frequencyGHz);

// The Rayleigh-Jeans form of a physical temperature for a Planck factor b (K): b / (e^(b/T) - 1).
double RayleighJeans(double planckFactor, double physical);
// Its inverse.
double PhysicalFromRayleighJeans(double planckFactor, double rayleighJeans);

// Sky brightness (physical, K) at an elevation in degrees above the horizon, from radiative
// transfer in Rayleigh-Jeans form through a plane-parallel atmosphere.
double SkyBrightness(const Atmosphere& atmosphere, double frequencyGHz, double elevationDeg);

// The Planck factor of a channel: 0.048 K per GHz.
inline double PlanckFactor(double frequencyGHz) {
    return 0.048 * frequencyGHz;
}

} // namespace sim
