// Positions of the Sun, the Moon, the planets and a fixed star: against a second reading of the
// same method, against a high-accuracy ephemeris, and at the edges of the method.
#include "astro/astro_math.h"
#include "astro/astronomy.h"
#include "tests/astro/astro_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

AstroMoment Moment(int year, int month, int day, int hour, int minute, int second, float lat,
                   float lon) {
    AstroMoment at;
    at.Year = year;
    at.Month = month;
    at.Day = day;
    at.Hour = hour;
    at.Minute = minute;
    at.Second = second;
    at.Latitude = lat;
    at.Longitude = lon;
    return at;
}

struct Position {
    float el = 0, az = 0;
};

Position Compute(const AstroMoment& at, int object, float ra = 0, float dec = 0) {
    Position p;
    AstroPositionAt(at, object, ra, dec, &p.el, &p.az);
    return p;
}

const char* const kNames[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                              "Jupiter", "Saturn", "Uranus",  "Neptune", "star"};

} // namespace

// Random moments 2000..2099 at random stations (and at the equator, the poles' neighbourhood and
// both sides of the date line): the program's float outputs follow the double-precision reading.
TEST(AstroPosition, AgreesWithASecondReadingOfTheMethod) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> year(0, 99), month(1, 12), day(1, 28), hour(0, 23),
        minute(0, 59);
    std::uniform_real_distribution<float> lat(-90, 90), lon(-180, 180), ra(0, 360), dec(-89, 89);
    const float fixedLatitudes[] = {0.0f, 89.9f, -89.9f, 45.0f};
    const float fixedLongitudes[] = {179.99f, -179.99f, 0.0f};
    double worst[10] = {};
    for (int n = 0; n < 4000; ++n) {
        const float la = n % 4 == 0 ? fixedLatitudes[(n / 4) % 4] : lat(rng);
        const float lo = n % 3 == 0 ? fixedLongitudes[(n / 3) % 3] : lon(rng);
        const AstroMoment at =
            Moment(year(rng), month(rng), day(rng), hour(rng), minute(rng), minute(rng), la, lo);
        const int object = n % 10;
        const float sra = ra(rng), sdec = dec(rng);
        const Position p = Compute(at, object, sra, sdec);
        const astroref::Result r = astroref::Position(at.Year, at.Month, at.Day, at.Hour, at.Minute,
                                                      at.Second, la, lo, object, sra, sdec);
        ASSERT_TRUE(std::isfinite(p.el) && std::isfinite(p.az)) << kNames[object] << " lat " << la;
        const double sep = astroref::Separation(p.el, p.az, r.el, r.az);
        worst[object] = std::max(worst[object], sep);
        ASSERT_LT(sep, 1e-3) << kNames[object] << " at lat " << la << " lon " << lo << " 20"
                             << at.Year << "-" << at.Month << "-" << at.Day;
    }
    for (int o = 0; o < 10; ++o)
        std::printf("largest difference from the second reading, %s: %.2e deg\n", kNames[o],
                    worst[o]);
}

// python3-ephem's topocentric apparent positions (tests/astro/make_ephem_reference.py) for 11
// stations and 154 moments from 2001 to 2099; compared where the object stands above 10 degrees,
// where both refraction models are close.
TEST(AstroPosition, AgreesWithAHighAccuracyEphemerisToTheMethodsOwnAccuracy) {
    std::ifstream in(QRV_SOURCE_DIR "/tests/astro/ephem_reference.csv");
    ASSERT_TRUE(in) << "ephem_reference.csv";
    std::string line;
    std::getline(in, line);
    double worst[10] = {};
    int compared[10] = {};
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double v[13];
        char comma = 0;
        for (int k = 0; k < 13; ++k) {
            fields >> v[k];
            if (k < 12) fields >> comma;
        }
        ASSERT_TRUE(fields) << line;
        const int object = int(v[8]);
        const AstroMoment at = Moment(int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]),
                                      int(v[5]), float(v[6]), float(v[7]));
        const Position p = Compute(at, object, float(v[9]), float(v[10]));
        if (v[11] < 10.0 || p.el < 10.0) continue;
        const double sep = astroref::Separation(p.el, p.az, v[11], 360.0 - v[12]);
        worst[object] = std::max(worst[object], sep);
        ++compared[object];
    }
    // The method's accuracy: a few hundredths of a degree for the Sun, the star and the inner
    // planets, about a tenth for the outer planets over the century, more for the Moon.
    const double limit[10] = {0.03, 0.15, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.02};
    for (int o = 0; o < 10; ++o) {
        std::printf("largest difference from the ephemeris, %-8s %.4f deg over %d positions\n",
                    kNames[o], worst[o], compared[o]);
        EXPECT_GT(compared[o], 20) << kNames[o];
        EXPECT_LT(worst[o], limit[o]) << kNames[o];
    }
}

TEST(AstroPosition, AnObjectOnTheMeridianAtTheEquatorStandsAtAzimuth180) {
    // Declination 0 at hour angle 0 (right ascension equal to the local sidereal angle).
    for (double lst : {0.0, 1.0, 4.0}) {
        float el = 0, az = 0;
        astro::HorizontalPosition(0.0, lst, lst, 0.0, &el, &az);
        EXPECT_EQ(az, 180.0f);
        EXPECT_NEAR(el, 90.0f, 1e-4f);
    }
}

TEST(AstroPosition, BelowTheHorizonTheRefractionOfTenDegreesIsAdded) {
    const float tenDegrees = float(std::tan(80.0 * astro::RAD) / 60.0 -
                                   std::pow(std::tan(80.0 * astro::RAD), 3) / 60000.0);
    EXPECT_NEAR(tenDegrees, 0.09f, 0.005f);
    // The Sun at midnight in Berlin and a star far below the horizon.
    const AstroMoment at = Moment(26, 12, 18, 23, 0, 0, 52.5f, 13.4f);
    for (int object : {ASTRO_SUN, ASTRO_FIXED_STAR}) {
        const Position p = Compute(at, object, 280.0f, -60.0f);
        const astroref::Result r =
            astroref::Position(26, 12, 18, 23, 0, 0, 52.5, 13.4, object, 280.0, -60.0);
        ASSERT_LT(r.elNoRefraction, 0.0);
        EXPECT_NEAR(p.el - r.elNoRefraction, tenDegrees, 1e-4) << kNames[object];
    }
}

TEST(AstroPosition, YearZeroIsTheYear2000) {
    double d0 = 0, ut = 0;
    astro::DayNumber(Moment(0, 1, 1, 12, 0, 0, 0, 0), &d0, &ut);
    EXPECT_EQ(d0, 1.0); // days counted from 2000 January 0.0
    EXPECT_EQ(ut, 0.5);
    astro::DayNumber(Moment(1, 1, 1, 0, 0, 0, 0, 0), &d0, &ut);
    EXPECT_EQ(d0, 367.0); // 2000 is a leap year
}

TEST(AstroPosition, UnknownObjectsGiveZero) {
    for (int object : {10, -1, 1000}) {
        const Position p = Compute(Moment(26, 3, 1, 10, 0, 0, 50, 10), object, 10, 10);
        EXPECT_EQ(p.el, 0.0f);
        EXPECT_EQ(p.az, 0.0f);
    }
}

// At latitude exactly 0 the Moon and the planets are finite and continuous with the latitudes
// around it (the topocentric step's quotient is 0 / 0 there).
TEST(AstroPosition, TheMoonAndPlanetsAreContinuousAcrossTheEquator) {
    for (int object = ASTRO_MOON; object < ASTRO_FIXED_STAR; ++object) {
        for (int hour = 0; hour < 24; hour += 3) {
            const Position at0 = Compute(Moment(30, 4, 12, hour, 5, 0, 0.0f, 36.8f), object);
            const Position north = Compute(Moment(30, 4, 12, hour, 5, 0, 1e-4f, 36.8f), object);
            const Position south = Compute(Moment(30, 4, 12, hour, 5, 0, -1e-4f, 36.8f), object);
            ASSERT_TRUE(std::isfinite(at0.el) && std::isfinite(at0.az)) << kNames[object];
            EXPECT_LT(astroref::Separation(at0.el, at0.az, north.el, north.az), 1e-3)
                << kNames[object] << " hour " << hour;
            EXPECT_LT(astroref::Separation(at0.el, at0.az, south.el, south.az), 1e-3)
                << kNames[object] << " hour " << hour;
        }
    }
}
