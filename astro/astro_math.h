// Steps shared by every object's position: day number, Kepler's equation, the Sun's elements,
// the topocentric correction and the horizontal coordinates.
#pragma once

#include "astro/astronomy.h"

namespace astro {

constexpr double RAD = 0.017453292519943295;

// Day number d0 (days from 2000 Jan 0.0) and the fraction of the day ut of a moment.
void DayNumber(const AstroMoment& at, double* d0, double* ut);
// Adds or subtracts whole turns until the angle lies in [0, 360].
double Normalize(double degrees);
// Eccentric anomaly for mean anomaly m (radians) and eccentricity e: ten Newton steps.
double SolveKepler(double m, double e);

struct SunElements {
    double Ws = 0, Ms = 0, Obliquity = 0; // degrees, degrees, radians
    double Xs = 0, Ys = 0;                // the Sun's ecliptic position, AU
};
SunElements SunElementsAt(double d);
// Local sidereal angle in radians.
double LocalSiderealAngle(const SunElements& sun, double longitude, double ut);

// Moves a geocentric RA/Dec (radians) to the station, for a parallax mpar (radians).
void TopocentricCorrection(double latitude, double lst, double mpar, double* ra, double* dec);
// Elevation (refracted) and azimuth in the positioner's convention from RA/Dec (radians).
void HorizontalPosition(double latitude, double lst, double ra, double dec, float* elevation,
                        float* azimuth);

} // namespace astro
