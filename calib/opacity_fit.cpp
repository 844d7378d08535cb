// Air masses of the sky positions and the straight-line fit of opacity over air mass.
#include "calib/sky_tipping.h"
#include <cmath>

namespace {

constexpr float PI_F = 3.14159274f;
// The plane-parallel air mass corrected for the curvature of the atmosphere.
constexpr float CURVATURE = 3185.0f;

} // namespace

float AirmassOf(float elevationDeg) {
    const float m0 = 1.0f / std::sin(elevationDeg * PI_F / 180.0f);
    return m0 - m0 * (m0 * m0 - 1.0f) / CURVATURE;
}

float TanSquaredOf(float elevationDeg) {
    const float t = std::tan(elevationDeg * PI_F / 180.0f);
    return t * t;
}

float FitOpacitySlope(const float* x, const float* y, int n, float* slope, float* chiSquare) {
    *slope = 0.0f;
    *chiSquare = 0.0f;
    if (n < 1) return 0.0f;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += double(x[i]) * x[i];
        sxy += double(x[i]) * y[i];
    }
    const double b = sxx > 0.0 ? sxy / sxx : 0.0;
    const double mx = sx / n, my = sy / n;
    double vxx = 0.0, vyy = 0.0, vxy = 0.0, residuals = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        vxx += dx * dx;
        vyy += dy * dy;
        vxy += dx * dy;
        const double r = b * x[i] - y[i];
        residuals += r * r;
    }
    *slope = float(b);
    *chiSquare = float(1.0e6 * residuals / n);
    const double v = vxx * vyy;
    return v > 0.0 ? float(std::fabs(vxy / std::sqrt(v))) : 0.0f;
}
