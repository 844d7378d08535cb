#!/usr/bin/python3
"""Writes ephem_reference.csv: topocentric apparent positions from the python3-ephem library
(Debian package python3-ephem, 4.1.4 when this file was made), for comparing the instrument's
low-precision positions with a high-accuracy ephemeris.

Each row: year (0..99, meaning 2000 + year), month, day, hour, minute, second (UTC), latitude,
longitude (degrees, north and east positive), object (the instrument's numbering: 0 Sun, 1 Moon,
2..8 Mercury..Neptune, 9 fixed star), the star's right ascension and declination (degrees, used
for object 9 only, taken as of the date: no precession), and ephem's elevation and azimuth
(degrees; azimuth from north through east; refraction for 1010 hPa and 15 C; the observer at
sea level).

Run: /usr/bin/python3 make_ephem_reference.py > ephem_reference.csv
"""
import math
import random

import ephem

STATIONS = [
    (0.0, 0.0), (0.0, 179.9), (0.0, -75.0), (52.5, 13.4), (-33.9, 18.4), (89.5, 0.0),
    (-89.5, 120.0), (64.8, -147.7), (-45.0, -179.9), (78.2, 15.6), (19.8, -155.5),
]
STARS = [(101.287, -16.716), (279.235, 38.784), (37.95, 89.26)]
BODIES = [ephem.Sun, ephem.Moon, ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter,
          ephem.Saturn, ephem.Uranus, ephem.Neptune]


def main():
    rng = random.Random(20261218)
    print("year,month,day,hour,minute,second,latitude,longitude,object,ra,dec,elevation,azimuth")
    for lat, lon in STATIONS:
        for _ in range(14):
            year = rng.randint(1, 99)
            month, day = rng.randint(1, 12), rng.randint(1, 28)
            hour, minute, second = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
            when = ephem.Date((2000 + year, month, day, hour, minute, second))
            observer = ephem.Observer()
            observer.lat, observer.lon = str(lat), str(lon)
            observer.elevation = 0.0
            observer.pressure, observer.temp = 1010.0, 15.0
            observer.date = when
            targets = [(n, b(), 0.0, 0.0) for n, b in enumerate(BODIES)]
            for ra, dec in STARS:
                star = ephem.FixedBody()
                star._ra, star._dec = math.radians(ra), math.radians(dec)
                star._epoch = when
                targets.append((9, star, ra, dec))
            for number, body, ra, dec in targets:
                body.compute(observer)
                print(f"{year},{month},{day},{hour},{minute},{second},{lat},{lon},{number},"
                      f"{ra},{dec},{math.degrees(body.alt):.6f},{math.degrees(body.az):.6f}")


if __name__ == "__main__":
    main()
