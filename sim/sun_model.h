// Where the Sun stands for the simulated station, and what it adds to a channel's scene when the
// beam points near it: a disc of the scenario's size and brightness seen through a Gaussian beam.
#pragma once

namespace sim {

struct SunDirection {
    double elevation = 0.0; // degrees above the horizon, with atmospheric refraction
    double azimuth = 0.0;   // degrees from north through east
};

// Seconds since 1970-01-01 00:00:00 UTC; latitude and longitude in degrees (north, east).
SunDirection SunDirectionAt(double unixSeconds, double latitude, double longitude);

// Angle between two directions (elevation, azimuth from north through east), degrees.
double AngleBetween(double el1, double az1, double el2, double az2);

// Brightness (K) the Sun adds to a beam of half-power width beamDeg whose axis is offsetDeg
// from the Sun's centre: a disc of diameterDeg at discTemperature, diluted by the beam.
double SunContribution(double offsetDeg, double beamDeg, double diameterDeg,
                       double discTemperature);

} // namespace sim
