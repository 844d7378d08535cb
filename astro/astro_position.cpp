// Positions for the present moment: the clock's date and time and the station's position.
#include "astro/astronomy.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "measure/measurement_definition.h"

namespace {

// The year is handed on as the clock gives it, since DayNumber adds the 2000.
AstroMoment Now() {
    AstroMoment at;
    ReadDateTime(&at.Year, &at.Month, &at.Day, &at.Hour, &at.Minute, &at.Second);
    at.Latitude = Gps.Latitude;
    at.Longitude = Gps.Longitude;
    return at;
}

} // namespace

void SunPosition(float* elevation, float* azimuth) {
    AstroPositionAt(Now(), ASTRO_SUN, 0.0f, 0.0f, elevation, azimuth);
}

void MoonPosition(float* elevation, float* azimuth) {
    AstroPositionAt(Now(), ASTRO_MOON, 0.0f, 0.0f, elevation, azimuth);
}

void PlanetPosition(int index, float* elevation, float* azimuth) {
    *elevation = 0.0f;
    *azimuth = 0.0f;
    // Both outputs are already zero here, so an index outside 0 to 6 yields 0.0 and 0.0. Without
    // this check -1 would select the Moon and 7 the fixed star.
    if (index < 0 || index >= ASTRO_PLANETS) return;
    AstroPositionAt(Now(), ASTRO_FIRST_PLANET + index, 0.0f, 0.0f, elevation, azimuth);
}

void FixedStarPosition(float ra, float dec, float* elevation, float* azimuth) {
    AstroPositionAt(Now(), ASTRO_FIXED_STAR, ra, dec, elevation, azimuth);
}

// The star's coordinates go along whatever object the definition names, so one call serves all of
// them.
void AstroPosition(float* elevation, float* azimuth) {
    AstroPositionAt(Now(), Mdf.AstroObject, Mdf.FixedStarRa, Mdf.FixedStarDec, elevation, azimuth);
}
