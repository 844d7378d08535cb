#include "measure/run_records.h"

// 180.0 / 30.0 gives 180030.0 and 0.0 / -5.0 gives -5.0: the azimuth in tenths times 1000 plus
// the elevation's tenths, divided by 10, signed by the elevation. Elevations beyond the zenith
// are folded over to the other side.
float PackAngles(float elevation, float azimuth) {
    double e = elevation;
    double a = azimuth;
    if (e > 90.8) {
        a += 180.0;
        e = 180.0 - e;
        if (a > 360.0) a -= 360.0;
    }
    const long et = e >= 0.0 ? long(e * 10.0 + 0.01) : long(e * 10.0 - 0.01);
    const long at = long(a * 10.0 + 0.01);
    const double s = et >= 0 ? 1.0 : -1.0;
    return float(s * double((et < 0 ? -et : et) + 1000 * at) / 10.0);
}
