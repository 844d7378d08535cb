#include "sim/atmosphere.h"
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Line shape normalised to 1 at its centre.
double Lorentz(double f, double centre, double width) {
    const double d = f - centre;
    return width * width / (d * d + width * width);
}

// Oxygen: the 60 GHz band complex (steep edges), its far wing, the 118.75 GHz line and a
// small continuum; tuned to a sea-level standard atmosphere.
double OxygenOpacity(double f) {
    const double fromBand = std::max(std::fabs(f - 60.0), 1.0);
    const double band = 20.0 * std::exp(-(fromBand - 2.0) / 1.88);
    return band + 0.7 * Lorentz(f, 60.0, 5.0) + 9.0 * Lorentz(f, 118.75, 1.0) + 2.5e-6 * f * f;
}

// Water vapour per kg/m2: the 22.235 and 183.31 GHz lines and the continuum.
double VapourOpacityPerKg(double f) {
    return 0.0053 * Lorentz(f, 22.235, 3.0) + 0.28 * Lorentz(f, 183.31, 3.0) + 1.0e-6 * f * f;
}

// Cloud liquid water per kg/m2 (Rayleigh absorption, rising with the square of frequency).
double LiquidOpacityPerKg(double f) {
    return 6.5e-5 * f * f;
}

constexpr double MIN_ELEVATION_DEG = 0.5;
constexpr double DEG = 3.14159265358979323846 / 180.0;

} // namespace

double ZenithOpacity(const Atmosphere& a, double f) {
    return OxygenOpacity(f) + a.waterVapourKgM2 * VapourOpacityPerKg(f) +
           a.liquidWaterKgM2 * LiquidOpacityPerKg(f);
}

double RayleighJeans(double b, double t) {
    if (t <= 0.0) return 0.0;
    return b / std::expm1(b / t);
}

double PhysicalFromRayleighJeans(double b, double x) {
    if (x <= 0.0) return 0.0;
    return b / std::log1p(b / x);
}

double SkyBrightness(const Atmosphere& a, double f, double elevationDeg) {
    const double b = PlanckFactor(f);
    const double airMass = 1.0 / std::sin(std::max(elevationDeg, MIN_ELEVATION_DEG) * DEG);
    const double transmission = std::exp(-ZenithOpacity(a, f) * airMass);
    const double rj = RayleighJeans(b, a.meanRadiatingTemperature) * (1.0 - transmission) +
                      RayleighJeans(b, a.cosmicBackground) * transmission;
    return PhysicalFromRayleighJeans(b, rj);
}

} // namespace sim
