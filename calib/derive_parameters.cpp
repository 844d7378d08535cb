// The parameters of a non-linear detector from a sky tipping: Tsys from the ambient and zenith
// voltages, Tn and Gain from the noise-diode step, optionally smoothed by the Tn averager and
// the Tsys running window.
#include "acq/calibration.h"
#include "acq/calibration_averages.h"
#include "calib/sky_tipping.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

constexpr float MIN_AMBIENT_ZENITH_STEP_V = 0.02f;
constexpr float MIN_NOISE_STEP_V = 0.01f;

bool Finite(const SlotParameters& p) {
    return std::isfinite(p.Alpha) && std::isfinite(p.Tsys) && std::isfinite(p.Gain) &&
           std::isfinite(p.Tn);
}

// The slot's Tsys pushed through its running window; the set in memory keeps its value.
float WindowedTsys(int s, float tsys) {
    int32_t use[MAX_CHANNELS] = {};
    float samples[MAX_CHANNELS] = {};
    use[s] = 1;
    samples[s] = tsys;
    const float kept = Calibration.Tsys[s];
    UpdateTsysAverageSlots(use, samples);
    const float mean = Calibration.Tsys[s];
    Calibration.Tsys[s] = kept;
    return mean;
}

} // namespace

int32_t DeriveParametersWithNoise(int s, float ta, float tz, float va, float vaN, float vz,
                                  float vzN, SlotParameters* out) {
    if (s < 0 || s >= MAX_CHANNELS) return 0;
    if (std::fabs(vz - va) <= MIN_AMBIENT_ZENITH_STEP_V ||
        std::fabs(vz - vzN) <= MIN_NOISE_STEP_V || std::fabs(va - vaN) <= MIN_NOISE_STEP_V)
        return 0;
    const int receiver = s < CHANNELS_PER_RECEIVER ? 1 : 2;
    const bool switching =
        receiver == 1 ? HwConfig.NoiseSwitchingRec1 : HwConfig.NoiseSwitchingRec2;
    const bool noiseCal = receiver == 1 ? Mdf.NoiseCalReceiver1 : Mdf.NoiseCalReceiver2;
    SlotParameters p;
    p.Alpha = Calibration.Alpha[s];
    const double a = p.Alpha;
    if (!(a > 0.0)) return 0;

    const double y = vz > 0.0f ? std::pow(double(va) / vz, 1.0 / a) : 1.001;
    p.Tsys = y > 1.0 ? float((ta - y * tz) / (y - 1.0)) : 10000.0f;
    if (!switching) {
        const double r = std::pow(double(vaN) / va, 1.0 / a);
        p.Tn = float((p.Tsys + ta) * (r - 1.0));
        if (!noiseCal)
            p.Gain = float(vz / std::pow(double(p.Tsys) + tz, a));
        else if (p.Tn > 0.0f)
            p.Gain = float(std::pow((r - 1.0) / p.Tn, a) * va);
    } else {
        const double r = std::pow(double(vzN) / vz, 1.0 / a);
        p.Tn = float((p.Tsys + tz) * (r - 1.0));
        if (p.Tn > 0.0f) p.Gain = float(std::pow((r - 1.0) / p.Tn, a) * vz);
    }
    // A noise diode that adds nothing (or less than nothing) determines no gain: the slot
    // keeps what it has, and the averager is not fed with the value.
    if (!(p.Tn > 0.0f)) return 0;

    if (Mdf.SkyTipAverager) {
        SkyTip.AveragerUpdated[s] = 1;
        SkyTip.AveragerUsed = 1;
        p.Tn = PushSkyTipAverager(s, p.Tn, NowSeconds());
        if (p.Tn > 0.0f) {
            if (!switching && noiseCal) {
                const double r = std::pow(double(vaN) / va, 1.0 / a);
                if (r - 1.0 > 0.0) p.Tsys = float(p.Tn / (r - 1.0) - ta);
                p.Gain = float(va / std::pow(double(ta) + p.Tsys, a));
            } else if (switching) {
                const double r = std::pow(double(vzN) / vz, 1.0 / a);
                if (r - 1.0 > 0.0) p.Tsys = float(p.Tn / (r - 1.0) - tz);
                p.Gain = float(vz / std::pow(double(tz) + p.Tsys, a));
            }
        }
    }
    HostPoll();
    if (Mdf.NoiseCalReceiver1) {
        if (Radiometer.TsysWindow[s] != 0) p.Tsys = WindowedTsys(s, p.Tsys);
        p.Gain = float(vz / std::pow(double(tz) + p.Tsys, a));
    }
    if (!Finite(p) || !(p.Gain > 0.0f)) return 0;
    *out = p;
    return 1;
}
