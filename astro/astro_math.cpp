/*
 * Turns a clock reading into a day number and carries a sky position down to the station's
 * horizon. The Sun's elements for that day feed the local sidereal angle, from which the parallax
 * and horizon steps each subtract the right ascension to get the hour angle. Angles mix units:
 * latitude, longitude and the Sun's Ws and Ms are in degrees, while RA, Dec and the sidereal angle
 * are in radians. Nothing is kept between calls.
 */
#include "astro/astro_math.h"

#include <cmath>

namespace astro {

void DayNumber(const AstroMoment& at, double* d0, double* ut) {
    const long y = 2000 + at.Year;
    // The integer divisions must truncate. For 2000 Jan 1: 30 - 3500 + 734000 + 1 - 730530 = 1.
    const long mo = at.Month;
    *d0 = double((275 * mo) / 9 - (7 * ((mo + 9) / 12 + y)) / 4 + 367 * y + at.Day - 730530);
    *ut = (at.Second / 3600.0 + at.Minute / 60.0 + at.Hour) / 24.0;
}

double Normalize(double degrees) {
    if (degrees < 0.0) {
        while (degrees < 0.0)
            degrees += 360.0;
    } else {
        // Strictly greater, so 360.0 itself stays; 725 becomes 5.
        while (degrees > 360.0)
            degrees -= 360.0;
    }
    return degrees;
}

double SolveKepler(double m, double e) {
    double ecc = m;
    for (int i = 0; i < 10; ++i)
        ecc = ecc + (e * std::sin(ecc) + m - ecc) / (1.0 - e * std::cos(ecc));
    return ecc;
}

SunElements SunElementsAt(double d) {
    SunElements s;
    s.Ws = 282.9404 + 4.70935e-5 * d;
    const double es = 0.016709 - 1.151e-9 * d;
    s.Ms = Normalize(356.047 + 0.9856002585 * d);
    s.Obliquity = (23.4393 - 3.563e-7 * d) * RAD;
    const double ecc = SolveKepler(s.Ms * RAD, es);
    const double xv = std::cos(ecc) - es;
    const double yv = std::sqrt(1.0 - es * es) * std::sin(ecc);
    const double v = std::atan2(yv, xv);
    const double rs = std::sqrt(xv * xv + yv * yv);
    const double lon = v + s.Ws * RAD;
    s.Xs = rs * std::cos(lon);
    s.Ys = rs * std::sin(lon);
    return s;
}

double LocalSiderealAngle(const SunElements& sun, double longitude, double ut) {
    return (180.0 + sun.Ws + sun.Ms + longitude + 360.0 * ut) * RAD;
}

void TopocentricCorrection(double latitude, double lst, double mpar, double* ra, double* dec) {
    const double gclat = (latitude - 0.1924 * std::sin(2.0 * latitude * RAD)) * RAD;
    const double rho = 0.99833 + 0.00167 * std::cos(2.0 * latitude * RAD);
    // Taken before *ra moves, because the declination step needs the uncorrected hour angle too.
    const double ha = lst - *ra;
    *ra = *ra - mpar * rho * std::cos(gclat) * std::sin(ha) / std::cos(*dec);
    // With g = atan(tan(gclat) / cos(ha)), sin(gclat) sin(g - dec) / sin(g) equals
    // sin(gclat) cos(dec) - cos(gclat) cos(ha) sin(dec): the same value, but without the 0 / 0
    // that the quotient form meets at the equator (gclat = 0).
    *dec = *dec -
           mpar * rho *
               (std::sin(gclat) * std::cos(*dec) - std::cos(gclat) * std::cos(ha) * std::sin(*dec));
}

void HorizontalPosition(double latitude, double lst, double ra, double dec, float* elevation,
                        float* azimuth) {
    const double ha = lst - ra;
    const double phi = latitude * RAD;
    const double x = std::sin(ha) * std::cos(dec);
    const double y = std::sin(phi) * std::cos(ha) * std::cos(dec) - std::cos(phi) * std::sin(dec);
    // x and y count from south, so half a turn is added: an object due east gives -90 + 180 = 90,
    // returned as 270.
    const double az = std::atan2(x, y) / RAD + 180.0;
    double el =
        std::atan2(std::cos(phi) * std::cos(ha) * std::cos(dec) + std::sin(phi) * std::sin(dec),
                   std::sqrt(x * x + y * y)) /
        RAD;
    // Refraction; below 10 degrees the correction of 10 degrees is kept.
    const double h = el < 10.0 ? 10.0 : el;
    // At 10 degrees t is 5.67, which lifts the elevation by about 0.09 degrees.
    const double t = std::tan((90.0 - h) * RAD);
    el = el + t / 60.0 - t * t * t / 60000.0;
    *elevation = float(el);
    *azimuth = float(360.0 - az);
}

} // namespace astro
