#include "datafiles/data_files.h"

// Elevations beyond the zenith are folded to the other side: E -> 180 - E, A -> A + 180.
// Each angle keeps a tenth of a degree; the elevation takes the sign of the value.
float PackAngles(float elevation, float azimuth) {
    double e = elevation, a = azimuth;
    if (e > 90.8) {
        a += 180.0;
        e = 180.0 - e;
        if (a > 360.0) a -= 360.0;
    }
    const int32_t tenthsE = e >= 0.0 ? int32_t(e * 10.0 + 0.01) : int32_t(e * 10.0 - 0.01);
    const int32_t tenthsA = int32_t(a * 10.0 + 0.01);
    const double s = tenthsE >= 0 ? 1.0 : -1.0;
    const int32_t magnitude = tenthsE >= 0 ? tenthsE : -tenthsE;
    return float(s * (double(magnitude) + 1000.0 * double(tenthsA)) / 10.0);
}
