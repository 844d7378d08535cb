// Apparent positions of the Sun, the Moon, the planets and a fixed star for the station, from
// mean orbital elements (accurate to a fraction of a degree, enough for beams of a degree).
#pragma once

#include <cstdint>

// Objects of AstroObject.
constexpr int32_t ASTRO_SUN = 0;
constexpr int32_t ASTRO_MOON = 1;
constexpr int32_t ASTRO_FIRST_PLANET = 2; // Mercury; Venus .. Neptune follow
constexpr int32_t ASTRO_PLANETS = 7;
constexpr int32_t ASTRO_FIXED_STAR = 9;

// A moment as the clock gives it (year within the century, 0 meaning 2000) and a station.
struct AstroMoment {
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    float Latitude = 0.0f, Longitude = 0.0f;
};

// Elevation (degrees above the horizon, refraction included) and azimuth (360 minus the azimuth
// from north through east) of an object at a moment. An unknown object gives 0.0 and 0.0.
void AstroPositionAt(const AstroMoment& at, int32_t object, float starRa, float starDec,
                     float* elevation, float* azimuth);

// The same for the clock's present moment, the station's position and the running definition's
// object.
void AstroPosition(float* elevation, float* azimuth);
void SunPosition(float* elevation, float* azimuth);
void MoonPosition(float* elevation, float* azimuth);
void PlanetPosition(int index, float* elevation, float* azimuth);
void FixedStarPosition(float ra, float dec, float* elevation, float* azimuth);
