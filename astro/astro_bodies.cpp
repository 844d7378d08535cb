// Geocentric and topocentric positions of each object, and the dispatch on the object number.
#include "astro/astro_math.h"

#include <cmath>

namespace astro {
namespace {

// Orbital elements of a planet: each value is Base + Rate x d.
struct Element {
    // d counts days, so Rate is the change per day.
    double Base, Rate;
    double At(double d) const { return Base + Rate * d; }
};
// The member order must match the table's initialisers. N, I, W and M are in degrees and become
// radians only in PlanetRaDec; A is in astronomical units and E is a plain ratio.
struct PlanetElements {
    Element N, I, W, A, E, M;
};

// Rows are reached by object number minus ASTRO_FIRST_PLANET, so their order is fixed: Mercury,
// Venus, Mars, then the outer planets, with no row for the Earth. The rate of the last element is
// the daily motion: 360 / 4.0923344368 gives Mercury's orbit of about 87.97 days.
constexpr PlanetElements PLANETS[ASTRO_PLANETS] = {
    {{48.3313, 3.24587e-5},
     {7.0047, 5.0e-8},
     {29.1241, 1.01444e-5},
     {0.387098, 0.0},
     {0.205635, 5.59e-10},
     {168.6562, 4.0923344368}},
    {{76.6799, 2.4659e-5},
     {3.3946, 2.75e-8},
     {54.891, 1.38374e-5},
     {0.72333, 0.0},
     {0.006773, -1.302e-9},
     {48.0052, 1.6021302244}},
    {{49.5574, 2.11081e-5},
     {1.8497, -1.78e-8},
     {286.5016, 2.92961e-5},
     {1.523688, 0.0},
     {0.093405, 2.516e-9},
     {18.6021, 0.5240207766}},
    {{100.4542, 2.76854e-5},
     {1.303, -1.557e-7},
     {273.8777, 1.64505e-5},
     {5.20256, 0.0},
     {0.048498, 4.469e-9},
     {19.895, 0.0830853001}},
    {{113.6634, 2.3898e-5},
     {2.4886, -1.081e-7},
     {339.3939, 2.97661e-5},
     {9.55475, 0.0},
     {0.055546, -9.499e-9},
     {316.967, 0.0334442282}},
    {{74.0005, 1.3978e-5},
     {0.7733, 1.9e-8},
     {96.6612, 3.0565e-5},
     {19.18171, -1.55e-8},
     {0.047318, 7.45e-9},
     {142.5905, 0.011725806}},
    {{131.7806, 3.0173e-5},
     {1.77, -2.55e-7},
     {272.8461, -6.027e-6},
     {30.05826, 3.313e-8},
     {0.008606, 2.15e-9},
     {260.2471, 0.005995147}},
};

// Row numbers in PLANETS, which must move with the rows. These three planets get extra correction
// terms in PlanetRaDec.
constexpr int JUPITER = 3, SATURN = 4, URANUS = 5;

// Position in the orbit (Kepler) turned into ecliptic longitude and latitude (degrees) and the
// distance, for elements in radians (n, i, w) and the mean anomaly m in radians.
void OrbitToEcliptic(double n, double i, double w, double a, double e, double m, double* lon,
                     double* lat, double* r) {
    // SolveKepler supplies the eccentric anomaly, from which the position in the orbit's own plane
    // follows, with x pointing to the closest approach. At anomaly 0 the distance is a * (1 - e):
    // for the Moon 60.2666 * 0.9451, about 56.96.
    const double ecc = SolveKepler(m, e);
    const double xv = a * (std::cos(ecc) - e);
    const double yv = a * std::sqrt(1.0 - e * e) * std::sin(ecc);
    const double v = std::atan2(yv, xv);
    *r = std::sqrt(xv * xv + yv * yv);
    // Angle from the ascending node, which the rotation by inclination and node below starts from.
    // With zero inclination, zh is 0 and the longitude is simply n + u.
    const double u = v + w;
    const double xh = *r * (std::cos(n) * std::cos(u) - std::sin(n) * std::sin(u) * std::cos(i));
    const double yh = *r * (std::sin(n) * std::cos(u) + std::cos(n) * std::sin(u) * std::cos(i));
    const double zh = *r * std::sin(u) * std::sin(i);
    *lon = std::atan2(yh, xh) / RAD;
    *lat = std::atan2(zh, std::sqrt(xh * xh + yh * yh)) / RAD;
}

// Ecliptic rectangular coordinates to RA/Dec (radians); returns the distance.
double EclipticToEquatorial(double xg, double yg, double zg, double ecl, double* ra, double* dec) {
    // A rotation about the x axis, which points to the equinox and lies in both planes, so x stays
    // as it is. Lengths are kept, and the right ascension comes out between -pi and pi.
    const double xe = xg;
    const double ye = yg * std::cos(ecl) - zg * std::sin(ecl);
    const double ze = yg * std::sin(ecl) + zg * std::cos(ecl);
    *ra = std::atan2(ye, xe);
    *dec = std::atan2(ze, std::sqrt(xe * xe + ye * ye));
    return std::sqrt(xe * xe + ye * ye + ze * ze);
}

// Longitude and latitude stay in degrees while corrections are added, so these two convert at the
// point of use.
double Sind(double degrees) {
    return std::sin(degrees * RAD);
}
double Cosd(double degrees) {
    return std::cos(degrees * RAD);
}

// The orbit is already centred on the Earth, so no Sun vector is added. Distances are in Earth
// radii, which makes the parallax simply asin(1 / r): about 0.95 degrees at 60.2666 radii.
void MoonRaDec(double d, const SunElements& sun, double* ra, double* dec, double* mpar) {
    const double n = 125.1228 - 0.0529538083 * d;
    const double i = 5.1454;
    const double w = 318.0634 + 0.1643573223 * d;
    // The angle grows by 13 degrees a day, so it is reduced before it goes to the Kepler solver.
    const double m = Normalize(115.3654 + 13.0649929509 * d);
    const double lm = n + w + m;
    const double ls = sun.Ws + sun.Ms;
    // Mean elongation of the Moon from the Sun. It and f may exceed a full turn, which does no
    // harm because they enter the sines and cosines only in whole multiples.
    const double dd = (lm - ls) * RAD;
    const double f = (lm - n) * RAD;
    double lon = 0, lat = 0, r = 0;
    OrbitToEcliptic(n * RAD, i * RAD, w * RAD, 60.2666, 0.0549, m * RAD, &lon, &lat, &r);
    const double mm = m * RAD;
    const double ms = sun.Ms * RAD;
    // The Sun's pull, in degrees, added after the plain orbit is solved. At 45 degrees elongation
    // the second term adds its full 0.658. The latitude terms are in degrees too, the distance
    // terms in Earth radii.
    lon += -1.274 * std::sin(mm - 2 * dd) + 0.658 * std::sin(2 * dd) - 0.186 * std::sin(ms) -
           0.059 * std::sin(2 * mm - 2 * dd) - 0.057 * std::sin(mm - 2 * dd + ms) +
           0.053 * std::sin(mm + 2 * dd) + 0.046 * std::sin(2 * dd - ms) +
           0.041 * std::sin(mm - ms) - 0.035 * std::sin(dd) - 0.031 * std::sin(mm + ms) -
           0.015 * std::sin(2 * f - 2 * dd) + 0.011 * std::sin(mm - 4 * dd);
    lat += -0.173 * std::sin(f - 2 * dd) - 0.055 * std::sin(mm - f - 2 * dd) -
           0.046 * std::sin(mm + f - 2 * dd) + 0.033 * std::sin(f + 2 * dd) +
           0.017 * std::sin(2 * mm + f);
    r += -0.58 * std::cos(mm - 2 * dd) - 0.46 * std::cos(2 * dd);
    const double xg = r * Cosd(lon) * Cosd(lat);
    const double yg = r * Sind(lon) * Cosd(lat);
    const double zg = r * Sind(lat);
    EclipticToEquatorial(xg, yg, zg, sun.Obliquity, ra, dec);
    *mpar = std::asin(1.0 / r);
}

// Finds the planet as seen from the Sun, corrects it, then shifts the origin to the Earth.
void PlanetRaDec(int index, double d, const SunElements& sun, double* ra, double* dec,
                 double* mpar) {
    const PlanetElements& p = PLANETS[index];
    double lon = 0, lat = 0, r = 0;
    OrbitToEcliptic(p.N.At(d) * RAD, p.I.At(d) * RAD, p.W.At(d) * RAD, p.A.At(d), p.E.At(d),
                    Normalize(p.M.At(d)) * RAD, &lon, &lat, &r);
    // Mean anomalies of Jupiter, Saturn and Uranus, repeating the values in the table; a change
    // there must be made here too. They are used only inside sines and cosines, so they need no
    // reduction to one turn.
    const double mj = (19.895 + 0.0830853001 * d) * RAD;
    const double msa = (316.967 + 0.0334442282 * d) * RAD;
    const double mu = (142.5905 + 0.011725806 * d) * RAD;
    // Jupiter and Saturn disturb each other, so the slow term 2 * mj - 5 * msa appears in both
    // branches with opposite signs. It moves only about 0.00105 degrees a day, a cycle of some 938
    // years.
    if (index == JUPITER) {
        lon += -0.332 * std::sin(2 * mj - 5 * msa - 67.6 * RAD) -
               0.056 * std::sin(2 * mj - 2 * msa + 21 * RAD) +
               0.042 * std::sin(3 * mj - 5 * msa + 21 * RAD) - 0.036 * std::sin(mj - 2 * msa) +
               0.022 * std::cos(mj - msa) + 0.023 * std::sin(2 * mj - 3 * msa + 52 * RAD) -
               0.016 * std::sin(mj - 5 * msa - 69 * RAD);
    } else if (index == SATURN) {
        lon += 0.812 * std::sin(2 * mj - 5 * msa - 67.6 * RAD) -
               0.229 * std::cos(2 * mj - 4 * msa - 2 * RAD) +
               0.119 * std::sin(mj - 2 * msa - 3 * RAD) +
               0.046 * std::sin(2 * mj - 6 * msa - 69 * RAD) +
               0.014 * std::sin(mj - 3 * msa + 32 * RAD);
        lat += -0.020 * std::cos(2 * mj - 4 * msa - 2 * RAD) +
               0.018 * std::sin(2 * mj - 6 * msa - 49 * RAD);
    } else if (index == URANUS) {
        lon += 0.040 * std::sin(msa - 2 * mu + 6 * RAD) +
               0.035 * std::sin(msa - 3 * mu + 33 * RAD) - 0.015 * std::sin(mj - mu + 20 * RAD);
    }
    // Adding the Sun's position as seen from the Earth turns Sun-centred coordinates into
    // Earth-centred ones. The Sun lies in the ecliptic plane, so z needs no term.
    const double xg = r * Cosd(lon) * Cosd(lat) + sun.Xs;
    const double yg = r * Sind(lon) * Cosd(lat) + sun.Ys;
    const double zg = r * Sind(lat);
    // The parallax needs this distance from the Earth, not r, which is measured from the Sun. The
    // constant is the angle in degrees at one astronomical unit, about 8.794 arcseconds.
    const double distance = EclipticToEquatorial(xg, yg, zg, sun.Obliquity, ra, dec);
    *mpar = (0.00244278 * RAD) / distance;
}

} // namespace
} // namespace astro

using namespace astro;

void AstroPositionAt(const AstroMoment& at, int32_t object, float starRa, float starDec,
                     float* elevation, float* azimuth) {
    *elevation = 0.0f;
    *azimuth = 0.0f;
    // An object number out of range leaves both results at the zeros just set.
    if (object < ASTRO_SUN || object > ASTRO_FIXED_STAR) return;
    double d0 = 0, ut = 0;
    DayNumber(at, &d0, &ut);
    // The Sun is computed for a moment shifted by its light time.
    const double d = object == ASTRO_SUN ? d0 + ut - 0.0057716 : d0 + ut;
    // Needed for every object: it feeds the sidereal angle, the Moon's corrections, the planets'
    // change of origin and the obliquity.
    const SunElements sun = SunElementsAt(d);
    const double lst = LocalSiderealAngle(sun, at.Longitude, ut);
    double ra = 0, dec = 0, mpar = 0;
    if (object == ASTRO_SUN) {
        EclipticToEquatorial(sun.Xs, sun.Ys, 0.0, sun.Obliquity, &ra, &dec);
    } else if (object == ASTRO_FIXED_STAR) {
        ra = starRa * RAD;
        dec = starDec * RAD;
    } else {
        // Numbers other than the Sun, the Moon and the fixed star are taken as planets, so a new
        // object number in between would need its own case.
        if (object == ASTRO_MOON)
            MoonRaDec(d, sun, &ra, &dec, &mpar);
        else
            PlanetRaDec(object - ASTRO_FIRST_PLANET, d, sun, &ra, &dec, &mpar);
        // Moves the position from the Earth's centre to the observer, in place, so it must come
        // before the horizontal conversion. The Sun and the fixed star skip it, and mpar stays 0
        // for them.
        TopocentricCorrection(at.Latitude, lst, mpar, &ra, &dec);
    }
    HorizontalPosition(at.Latitude, lst, ra, dec, elevation, azimuth);
}
