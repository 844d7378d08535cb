// The mean radiating temperature of the atmosphere: a table over frequency (and optionally
// elevation) of terms linear, and optionally quadratic, in the weather-sensor values.
#include "calib/sky_tipping.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include <algorithm>

namespace {

// Evaluates the coefficient table in Mdf at the present sensor readings and, for a table with
// several angles, at the present elevation. ComputeTmr selects the neighbouring frequency and
// angle nodes, AtFrequency interpolates within one angle node, and NodeValue works out a single
// entry. Nothing is cached, so a result follows Sensors, Positioner and Mdf as they stand at the
// call. The searches rely on frequencies in ascending and angles in descending order.
constexpr float TMR_LOWEST_FREQUENCY = 10.7f;

struct DefaultTmrNode {
    float Frequency, Offset, PerKelvin, PerPercent, PerPascal;
};

constexpr DefaultTmrNode DEFAULT_TMR[] = {
    {10.7f, 66.65495f, 0.688833f, 0.0f, 0.0f},
    {22.23f, -118.34f, 1.1642f, 0.17237f, 0.00040452f},
    {22.98f, -129.7f, 1.0799f, 0.13585f, 0.00082653f},
    {23.8f, -137.26f, 1.1091f, 0.13893f, 0.00082115f},
    {25.44f, -147.2f, 1.1607f, 0.14763f, 0.00076374f},
    {26.24f, -149.32f, 1.1773f, 0.15106f, 0.00073098f},
    {27.84f, -150.92f, 1.1971f, 0.15545f, 0.00067926f},
    {30.0f, -150.01f, 1.2066f, 0.15793f, 0.00063262f},
    {36.5f, -143.14f, 1.2007f, 0.15775f, 0.00056575f},
    {90.0f, -152.2f, 1.1707f, 0.15129f, 0.0008005f},
    {157.07f, -144.06f, 1.1259f, 0.13288f, 0.00089556f},
};

// The model's value at angle node n, frequency node j.
float NodeValue(int n, int j) {
    const MeasurementDefinition& m = Mdf;
    // Entries are stored angle by angle, FAnzTmr frequencies in a row for each.
    const int k = n * m.FAnzTmr + j;
    if (k < 0 || k >= TMR_MAX_COEFFICIENTS) return 0.0f;
    const float t = Sensors.AirTemperature;
    const float rh = Sensors.RelativeHumidity;
    const float p = Sensors.MetPressure;
    // The factor 100 brings pressure to the unit of the per-pascal coefficients; the quadratic
    // term squares it to 10000. With the defaults at 10.7 and t = 280 the result is 66.65495 +
    // 0.688833 * 280, about 259.5.
    float v = m.OffsetTmr[k] + m.SensorLTmr[0][k] * t + m.SensorLTmr[1][k] * rh +
              m.SensorLTmr[2][k] * (p * 100.0f);
    if (m.RetTypeTmr == 1)
        v += m.SensorQTmr[0][k] * t * t + m.SensorQTmr[1][k] * rh * rh +
             m.SensorQTmr[2][k] * p * p * 10000.0f;
    return v;
}

// Linear interpolation (and extrapolation above the last node) in frequency at angle node n.
float AtFrequency(int n, float f, int i) {
    if (Mdf.FAnzTmr < 2) return NodeValue(n, 0);
    const float f0 = Mdf.FTmr[i], f1 = Mdf.FTmr[i + 1];
    const float v0 = NodeValue(n, i), v1 = NodeValue(n, i + 1);
    if (f1 == f0) return v0;
    return v0 + (v1 - v0) * (f - f0) / (f1 - f0);
}

} // namespace

void LoadDefaultTmrCoefficients() {
    MeasurementDefinition& m = Mdf;
    const int n = int(sizeof DEFAULT_TMR / sizeof DEFAULT_TMR[0]);
    m.FAnzTmr = n;
    m.AngAnzTmr = 1;
    m.RetTypeTmr = 0;
    for (int i = 0; i < n; ++i) {
        m.FTmr[i] = DEFAULT_TMR[i].Frequency;
        m.OffsetTmr[i] = DEFAULT_TMR[i].Offset;
        m.SensorLTmr[0][i] = DEFAULT_TMR[i].PerKelvin;
        m.SensorLTmr[1][i] = DEFAULT_TMR[i].PerPercent;
        m.SensorLTmr[2][i] = DEFAULT_TMR[i].PerPascal;
        m.SensorQTmr[0][i] = m.SensorQTmr[1][i] = m.SensorQTmr[2][i] = 0.0f;
    }
    m.AngsTmr[0] = 90.0f;
}

float ComputeTmr(float f) {
    const MeasurementDefinition& m = Mdf;
    if (m.FAnzTmr < 1) return 0.0f;
    f = std::max(f, TMR_LOWEST_FREQUENCY);
    int i = 0;
    while (i < m.FAnzTmr - 1 && m.FTmr[i] < f)
        ++i;
    // The loop stops at the first node not below f, so the pair starts one earlier: with the
    // defaults, 31.4 stops at index 8 (36.5) and interpolates between 7 and 8.
    if (i > 0) --i;
    if (i > m.FAnzTmr - 2) i = std::max(m.FAnzTmr - 2, 0);
    if (m.AngAnzTmr <= 1) return AtFrequency(0, f, i);

    const int last = m.AngAnzTmr - 1;
    // Unlike frequency, elevation is never extrapolated.
    const float e = std::clamp(Positioner.CurrentElevation, m.AngsTmr[last], m.AngsTmr[0]);
    int n = last;
    while (n > 0 && e > m.AngsTmr[n])
        --n;
    // The search ends at the smallest angle not below e, and the next index is its lower
    // neighbour: for angles 90, 30, 10 and e = 45 it ends at 0, and n = 1 pairs 30 with 90.
    if (n < last) ++n;
    if (n < 1) n = 1;
    const float a0 = m.AngsTmr[n], a1 = m.AngsTmr[n - 1];
    const float v0 = AtFrequency(n, f, i), v1 = AtFrequency(n - 1, f, i);
    if (a1 == a0) return v0;
    return v0 + (v1 - v0) * (e - a0) / (a1 - a0);
}
