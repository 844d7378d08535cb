// A second, plain reading of the low-precision positions, in double precision, for the tests:
// the elements, Kepler's equation and the rotations written out again in vector form. At
// latitude 0 the topocentric declination step takes its limit, as the program does.
#pragma once

#include <algorithm>
#include <cmath>

namespace astroref {

// Angles are kept in degrees and multiplied by this where a sine or cosine needs them.
constexpr double kRad = M_PI / 180.0;

// The unit of length depends on the object: Earth radii for the Moon, astronomical units for the
// Sun and the planets.
struct Vec {
    double x, y, z;
};

// Brings an angle into 0 to 360 by whole turns: -30 becomes 330 and 725 becomes 5. Exactly 360
// stays 360, which makes no difference to the sines and cosines.
inline double Wrap(double a) {
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    return a;
}

// Solves E - e sin E = m by Newton's method, in radians, starting from E = m. The number of steps
// is fixed; the eccentricities used here stay near 0.2 or below, so ten are ample and the divisor
// stays well above zero.
inline double Kepler(double m, double e) {
    double E = m;
    for (int k = 0; k < 10; ++k)
        E += (e * std::sin(E) + m - E) / (1 - e * std::cos(E));
    return E;
}

// Heliocentric (or geocentric for the Moon) ecliptic vector of an orbit; angles in degrees.
inline Vec Orbit(double N, double i, double w, double a, double e, double M) {
    const double E = Kepler(Wrap(M) * kRad, e);
    // Position in the plane of the orbit, with x towards the perihelion. The angle u below is then
    // counted from the ascending node, and the last step tilts the plane by i and turns it by N.
    const double xv = a * (std::cos(E) - e), yv = a * std::sqrt(1 - e * e) * std::sin(E);
    const double r = std::hypot(xv, yv), u = std::atan2(yv, xv) + w * kRad;
    const double n = N * kRad, inc = i * kRad;
    return {r * (std::cos(n) * std::cos(u) - std::sin(n) * std::sin(u) * std::cos(inc)),
            r * (std::sin(n) * std::cos(u) + std::cos(n) * std::sin(u) * std::cos(inc)),
            r * std::sin(u) * std::sin(inc)};
}

// Turns corrected longitude, latitude and distance back into a vector, so that perturbations can
// be added as angles first.
inline Vec FromLonLat(double lonDeg, double latDeg, double r) {
    return {r * std::cos(lonDeg * kRad) * std::cos(latDeg * kRad),
            r * std::sin(lonDeg * kRad) * std::cos(latDeg * kRad), r * std::sin(latDeg * kRad)};
}

// The elevation el includes refraction, elNoRefraction does not. The azimuth runs from north
// through west.
struct Result {
    double el, az, elNoRefraction;
};

// year 0..99; object 0 Sun, 1 Moon, 2..8 planets, 9 star (ra, dec in degrees).
inline Result Position(int year, int mo, int day, int h, int mi, int s, double lat, double lon,
                       int object, double starRa, double starDec) {
    const long Y = 2000 + year;
    // The divisions must stay in integers, since their truncation handles the month lengths and
    // leap years. For 2000 January 1: 30 - 3500 + 734000 + 1 - 730530 = 1.
    const double d0 =
        double((275L * mo) / 9 - (7 * ((mo + 9L) / 12 + Y)) / 4 + 367 * Y + day - 730530);
    const double ut = (s / 3600.0 + mi / 60.0 + h) / 24.0;
    // Only the Sun is taken 0.0057716 day, about 8.3 minutes, earlier.
    const double d = object == 0 ? d0 + ut - 0.0057716 : d0 + ut;
    // The Sun's elements are worked out for every object: the sidereal angle needs ws and Ms, and
    // a planet's position as seen from the Earth needs the Sun's vector.
    const double ws = 282.9404 + 4.70935e-5 * d, es = 0.016709 - 1.151e-9 * d;
    const double Ms = Wrap(356.047 + 0.9856002585 * d);
    const double ecl = (23.4393 - 3.563e-7 * d) * kRad;
    const Vec sun = Orbit(0, 0, ws, 1, es, Ms);
    // ws + Ms is the Sun's mean longitude, which ties the sidereal angle to the time of day. East
    // longitude counts positive. The sum is not wrapped, as it only enters sines and cosines.
    const double lst = (180 + ws + Ms + lon + 360 * ut) * kRad;

    Vec g{};
    // Stays zero for the Sun and the star, which skip the topocentric step.
    double mpar = 0;
    if (object == 0) {
        g = sun;
    } else if (object == 1) {
        const double N = 125.1228 - 0.0529538083 * d, w = 318.0634 + 0.1643573223 * d;
        const double M = Wrap(115.3654 + 13.0649929509 * d);
        const Vec v = Orbit(N, 5.1454, w, 60.2666, 0.0549, M);
        double lo = std::atan2(v.y, v.x) / kRad, la = std::atan2(v.z, std::hypot(v.x, v.y)) / kRad;
        double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // D is the Moon's mean longitude less the Sun's, F its mean distance from the node. The
        // arguments are in radians, while the corrections added to lo and la are in degrees.
        const double Mm = M * kRad, ms = Ms * kRad, D = (N + w + M - ws - Ms) * kRad,
                     F = (w + M) * kRad;
        lo += -1.274 * sin(Mm - 2 * D) + 0.658 * sin(2 * D) - 0.186 * sin(ms) -
              0.059 * sin(2 * Mm - 2 * D) - 0.057 * sin(Mm - 2 * D + ms) + 0.053 * sin(Mm + 2 * D) +
              0.046 * sin(2 * D - ms) + 0.041 * sin(Mm - ms) - 0.035 * sin(D) -
              0.031 * sin(Mm + ms) - 0.015 * sin(2 * F - 2 * D) + 0.011 * sin(Mm - 4 * D);
        la += -0.173 * sin(F - 2 * D) - 0.055 * sin(Mm - F - 2 * D) - 0.046 * sin(Mm + F - 2 * D) +
              0.033 * sin(F + 2 * D) + 0.017 * sin(2 * Mm + F);
        r += -0.58 * cos(Mm - 2 * D) - 0.46 * cos(2 * D);
        g = FromLonLat(lo, la, r);
        // Taken after the distance has been corrected. With r in Earth radii, asin(1 / r) is the
        // horizontal parallax, about 0.95 degree at r = 60.27.
        mpar = std::asin(1 / r);
    } else if (object >= 2 && object <= 8) {
        // One row for each object from 2 to 8. Each pair holds a value at day 0 and its change per
        // day, in the order in which Orbit takes its arguments.
        static const double el[7][12] = {
            {48.3313, 3.24587e-5, 7.0047, 5.0e-8, 29.1241, 1.01444e-5, 0.387098, 0, 0.205635,
             5.59e-10, 168.6562, 4.0923344368},
            {76.6799, 2.4659e-5, 3.3946, 2.75e-8, 54.891, 1.38374e-5, 0.72333, 0, 0.006773,
             -1.302e-9, 48.0052, 1.6021302244},
            {49.5574, 2.11081e-5, 1.8497, -1.78e-8, 286.5016, 2.92961e-5, 1.523688, 0, 0.093405,
             2.516e-9, 18.6021, 0.5240207766},
            {100.4542, 2.76854e-5, 1.303, -1.557e-7, 273.8777, 1.64505e-5, 5.20256, 0, 0.048498,
             4.469e-9, 19.895, 0.0830853001},
            {113.6634, 2.3898e-5, 2.4886, -1.081e-7, 339.3939, 2.97661e-5, 9.55475, 0, 0.055546,
             -9.499e-9, 316.967, 0.0334442282},
            {74.0005, 1.3978e-5, 0.7733, 1.9e-8, 96.6612, 3.0565e-5, 19.18171, -1.55e-8, 0.047318,
             7.45e-9, 142.5905, 0.011725806},
            {131.7806, 3.0173e-5, 1.77, -2.55e-7, 272.8461, -6.027e-6, 30.05826, 3.313e-8, 0.008606,
             2.15e-9, 260.2471, 0.005995147}};
        const double* p = el[object - 2];
        const Vec v = Orbit(p[0] + p[1] * d, p[2] + p[3] * d, p[4] + p[5] * d, p[6] + p[7] * d,
                            p[8] + p[9] * d, p[10] + p[11] * d);
        double lo = std::atan2(v.y, v.x) / kRad, la = std::atan2(v.z, std::hypot(v.x, v.y)) / kRad;
        const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The mean anomalies of Jupiter, Saturn and Uranus repeat the last pair of their table
        // rows, because the corrections of one planet depend on the others.
        const double Mj = (19.895 + 0.0830853001 * d) * kRad,
                     Msa = (316.967 + 0.0334442282 * d) * kRad,
                     Mu = (142.5905 + 0.011725806 * d) * kRad, k = kRad;
        if (object == 5)
            lo += -0.332 * sin(2 * Mj - 5 * Msa - 67.6 * k) -
                  0.056 * sin(2 * Mj - 2 * Msa + 21 * k) + 0.042 * sin(3 * Mj - 5 * Msa + 21 * k) -
                  0.036 * sin(Mj - 2 * Msa) + 0.022 * cos(Mj - Msa) +
                  0.023 * sin(2 * Mj - 3 * Msa + 52 * k) - 0.016 * sin(Mj - 5 * Msa - 69 * k);
        if (object == 6) {
            lo += 0.812 * sin(2 * Mj - 5 * Msa - 67.6 * k) - 0.229 * cos(2 * Mj - 4 * Msa - 2 * k) +
                  0.119 * sin(Mj - 2 * Msa - 3 * k) + 0.046 * sin(2 * Mj - 6 * Msa - 69 * k) +
                  0.014 * sin(Mj - 3 * Msa + 32 * k);
            la += -0.020 * cos(2 * Mj - 4 * Msa - 2 * k) + 0.018 * sin(2 * Mj - 6 * Msa - 49 * k);
        }
        if (object == 7)
            lo += 0.040 * sin(Msa - 2 * Mu + 6 * k) + 0.035 * sin(Msa - 3 * Mu + 33 * k) -
                  0.015 * sin(Mj - Mu + 20 * k);
        const Vec h = FromLonLat(lo, la, r);
        // The planet's vector from the Sun plus the Sun's vector from the Earth gives the vector
        // from the Earth. The Sun's z is zero, so h.z stands alone.
        g = {h.x + sun.x, h.y + sun.y, h.z};
    }
    double ra = 0, dec = 0;
    if (object == 9) {
        ra = starRa * kRad;
        dec = starDec * kRad;
    } else {
        // Rotation about the x axis by the obliquity, from ecliptic to equatorial axes.
        const Vec e{g.x, g.y * std::cos(ecl) - g.z * std::sin(ecl),
                    g.y * std::sin(ecl) + g.z * std::cos(ecl)};
        ra = std::atan2(e.y, e.x);
        dec = std::atan2(e.z, std::hypot(e.x, e.y));
        // A planet's parallax falls with its distance: 0.00244278 degree at 1, twice that at 0.5.
        // The condition keeps the Moon's own value from above.
        if (object >= 2) mpar = 0.00244278 * kRad / std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    }
    if (object >= 1 && object <= 8) {
        // Latitude and distance from the Earth's centre for a flattened Earth: at latitude 45 they
        // are about 44.81 degrees and 0.99833.
        const double gclat = (lat - 0.1924 * std::sin(2 * lat * kRad)) * kRad;
        const double rho = 0.99833 + 0.00167 * std::cos(2 * lat * kRad);
        // This hour angle belongs to the uncorrected right ascension and serves both corrections;
        // line by line, dec is still uncorrected while ra is changed.
        const double ha = lst - ra;
        ra -= mpar * rho * std::cos(gclat) * std::sin(ha) / std::cos(dec);
        // At the equator gg is zero too and the quotient would be 0 / 0. As the latitude goes to
        // zero, sin(gclat) / sin(gg) tends to cos(ha), which gives this form.
        if (gclat == 0.0) {
            dec += mpar * rho * std::cos(ha) * std::sin(dec);
        } else {
            const double gg = std::atan(std::tan(gclat) / std::cos(ha));
            dec -= mpar * rho * std::sin(gclat) * std::sin(gg - dec) / std::sin(gg);
        }
    }
    // Worked out again, since the topocentric step may have moved ra.
    const double ha = lst - ra, phi = lat * kRad;
    const double x = std::sin(ha) * std::cos(dec);
    const double y = std::sin(phi) * std::cos(ha) * std::cos(dec) - std::cos(phi) * std::sin(dec);
    // atan2 counts from the south, so 180 is added to count from the north through east. The
    // return value turns the direction round: due east, 90, is returned as 270.
    const double az = std::atan2(x, y) / kRad + 180;
    const double el0 =
        std::atan2(std::cos(phi) * std::cos(ha) * std::cos(dec) + std::sin(phi) * std::sin(dec),
                   std::hypot(x, y)) /
        kRad;
    // The elevation is held at 10 degrees or more, because the tangent grows without limit towards
    // the horizon. At 10 degrees tan 80 is 5.671, and 0.0945 - 0.0030 adds about 0.091 degree, the
    // same for everything lower.
    const double t = std::tan((90 - std::max(el0, 10.0)) * kRad);
    return {el0 + t / 60 - t * t * t / 60000, 360 - az, el0};
}

// Angle between two directions given as elevation and azimuth, degrees.
inline double Separation(double el1, double az1, double el2, double az2) {
    const double c = std::sin(el1 * kRad) * std::sin(el2 * kRad) +
                     std::cos(el1 * kRad) * std::cos(el2 * kRad) * std::cos((az1 - az2) * kRad);
    // Rounding can push the cosine of two equal directions just above 1, where acos would return
    // NaN. Azimuths on both sides of north need no care, as the cosine takes 359.9 and 0.1 as 0.2
    // apart.
    return std::acos(std::clamp(c, -1.0, 1.0)) / kRad;
}

} // namespace astroref
