// The simulated Sun stands where the instrument's own astronomy says it stands (two independent
// methods), and a beam sees it brightest on its centre.
#include "astro/astronomy.h"
#include "sim/sun_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Seconds from 1970 to 2000-01-01.
constexpr double UNIX_2000 = 946684800.0;

// Gives seconds since 1970, taking the time as UTC. Years are counted from March, which puts the
// leap day last: January 2000 belongs to year 1999.
double UnixSeconds(int year, int month, int day, int hour, int minute) {
    // Days from 2000-01-01 by the civil calendar.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-01-01, era 4 and day 146037 within it give 584388 + 146037 - 719468 = 10957 days.
    const long days = long(era) * 146097 + doe - 719468;
    return double(days) * 86400.0 + hour * 3600.0 + minute * 60.0;
}

} // namespace

TEST(SimulatedSun, StandsWhereTheInstrumentComputesIt) {
    EXPECT_EQ(UnixSeconds(2000, 1, 1, 0, 0), UNIX_2000);
    const struct {
        float lat, lon;
    } stations[] = {{50.91f, 6.41f}, {0.0f, 0.0f}, {-33.9f, 18.4f}, {64.8f, -147.7f}};
    for (const auto& s : stations) {
        for (int year : {2003, 2026, 2051, 2090}) {
            for (int hour = 0; hour < 24; hour += 2) {
                AstroMoment at;
                // The instrument's year counts from 2000, while UnixSeconds takes the full year.
                at.Year = year - 2000;
                // Varies the season with the hour: 2003 and 2051 visit the even months, 2026 and
                // 2090 the odd ones.
                at.Month = 1 + (hour * 7 + year) % 12;
                at.Day = 11;
                at.Hour = hour;
                at.Minute = 20;
                at.Latitude = s.lat;
                at.Longitude = s.lon;
                float el = 0, az = 0;
                AstroPositionAt(at, ASTRO_SUN, 0, 0, &el, &az);
                // Times with the Sun below 10 degrees, night included, are not compared.
                if (el < 10.0f) continue;
                const sim::SunDirection sun =
                    sim::SunDirectionAt(UnixSeconds(year, at.Month, 11, hour, 20), s.lat, s.lon);
                // The two azimuths turn in opposite directions, so 90 on one side is 270 on the
                // other.
                EXPECT_LT(sim::AngleBetween(sun.elevation, sun.azimuth, el, 360.0 - az), 0.05)
                    << year << "-" << at.Month << " " << hour << "h at " << s.lat;
            }
        }
    }
}

TEST(SimulatedSun, ABeamSeesTheDiscDilutedAndFallingOffWithTheOffset) {
    const double centre = sim::SunContribution(0.0, 3.0, 0.53, 6000.0);
    EXPECT_NEAR(centre, 6000.0 * 0.53 * 0.53 / (9.0 + 0.53 * 0.53 / 2), 1e-9);
    // Half the effective beam width, about 1.51 degrees off centre, must halve the contribution of
    // about 184.
    EXPECT_NEAR(sim::SunContribution(std::sqrt(9.0 + 0.53 * 0.53 / 2) / 2, 3.0, 0.53, 6000.0),
                centre / 2, 1e-9);
    EXPECT_LT(sim::SunContribution(10.0, 3.0, 0.53, 6000.0), 1e-6);
    // Zero width needs its own answer: the formula above would give 12000, twice the Sun's
    // temperature.
    EXPECT_EQ(sim::SunContribution(0.0, 0.0, 0.53, 6000.0), 0.0);
}
