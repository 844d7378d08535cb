#include "sim/sun_model.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

double Wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Refraction of a true altitude (degrees) in a standard atmosphere, degrees.
double Refraction(double altitude) {
    if (altitude < -1.0) return 0.0;
    return 1.02 / std::tan((altitude + 10.3 / (altitude + 5.11)) * DEG) / 60.0;
}

} // namespace

// The Sun from its mean longitude and anomaly with the equation of centre (good to about 0.01
// degree this century), and the sidereal time from the Julian date.
SunDirection SunDirectionAt(double unixSeconds, double latitude, double longitude) {
    const double n = unixSeconds / 86400.0 + 2440587.5 - 2451545.0;
    const double meanLongitude = Wrap360(280.460 + 0.9856474 * n);
    const double anomaly = Wrap360(357.528 + 0.9856003 * n) * DEG;
    const double lambda =
        (meanLongitude + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2.0 * anomaly)) * DEG;
    const double obliquity = (23.439 - 0.0000004 * n) * DEG;
    const double ra = std::atan2(std::cos(obliquity) * std::sin(lambda), std::cos(lambda));
    const double dec = std::asin(std::sin(obliquity) * std::sin(lambda));
    const double gmstHours = 18.697374558 + 24.06570982441908 * n;
    const double hourAngle = (Wrap360(gmstHours * 15.0 + longitude)) * DEG - ra;
    const double phi = latitude * DEG;
    const double altitude = std::asin(std::sin(phi) * std::sin(dec) +
                                      std::cos(phi) * std::cos(dec) * std::cos(hourAngle)) /
                            DEG;
    const double azimuth =
        std::atan2(-std::sin(hourAngle),
                   std::tan(dec) * std::cos(phi) - std::sin(phi) * std::cos(hourAngle)) /
        DEG;
    return {altitude + Refraction(altitude), Wrap360(azimuth)};
}

double AngleBetween(double el1, double az1, double el2, double az2) {
    const double c = std::sin(el1 * DEG) * std::sin(el2 * DEG) +
                     std::cos(el1 * DEG) * std::cos(el2 * DEG) * std::cos((az1 - az2) * DEG);
    return std::acos(std::clamp(c, -1.0, 1.0)) / DEG;
}

double SunContribution(double offsetDeg, double beamDeg, double diameterDeg,
                       double discTemperature) {
    if (beamDeg <= 0.0 || diameterDeg <= 0.0) return 0.0;
    // A disc much smaller than the beam: solid-angle ratio of the disc to the Gaussian beam,
    // times the beam's response at the offset (the width grows slightly with the disc's size).
    const double width2 = beamDeg * beamDeg + diameterDeg * diameterDeg / 2.0;
    const double dilution = diameterDeg * diameterDeg / width2;
    return discTemperature * dilution *
           std::exp(-4.0 * std::log(2.0) * offsetDeg * offsetDeg / width2);
}

} // namespace sim
