// SkyDip.LOG: the text record of every total-power sky tipping, appended while logging is on.
#include "acq/calibration.h"
#include "calib/sky_tipping.h"
#include "core/platform/platform.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "measure/measurement_definition.h"
#include <cmath>
#include <cstdio>

namespace {

// Text values of the log never carry "nan": an undefined quantity is written as 0.
double Shown(float x) {
    return std::isfinite(x) ? double(x) : 0.0;
}

int32_t CountOf(int rx) {
    const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

float FrequencyOf(int rx, int c) {
    return rx == 0 ? State.Receiver1Frequencies[c] : State.Receiver2Frequencies[c];
}

// Writes a line per taking-part receiver: label, then each channel's value.
template <typename F> void PerReceiver(std::FILE* f, const char* label, F each) {
    for (int rx = 0; rx < 2; ++rx) {
        if (!SkyTip.TakingPart[rx]) continue;
        std::fprintf(f, label, rx + 1);
        for (int c = 0; c < CountOf(rx); ++c)
            each(rx * CHANNELS_PER_RECEIVER + c);
        std::fprintf(f, "\r\n");
    }
}

// A label line per receiver and then one line per channel with its frequency.
template <typename F> void PerChannelLines(std::FILE* f, const char* label, F each) {
    for (int rx = 0; rx < 2; ++rx) {
        if (!SkyTip.TakingPart[rx]) continue;
        std::fprintf(f, label, rx + 1);
        for (int c = 0; c < CountOf(rx); ++c) {
            std::fprintf(f, "%5.2f GHz: ", Shown(FrequencyOf(rx, c)));
            each(rx * CHANNELS_PER_RECEIVER + c);
            std::fprintf(f, "\r\n");
        }
    }
}

} // namespace

float TsysIfCalibrated(int s) {
    const SkyTipState& k = SkyTip;
    const int r = s / CHANNELS_PER_RECEIVER + 1, c = s % CHANNELS_PER_RECEIVER;
    const float v0 = k.SkyTipVoltages[s][0], va = k.SkyTipVoltages[s][k.AngleCount];
    const double y = v0 > 0.0f ? std::pow(double(va) / v0, 1.0 / Calibration.Alpha[s]) : 1.0;
    if (!(y > 1.0)) return 10000.0f;
    const double th = ToRayleighJeansTemp(r, c, k.HotLoadTemp);
    const double tz = ToRayleighJeansTemp(r, c, k.ZenithTemp[s]);
    return float((th - tz * y) / (y - 1.0));
}

void AppendSkyDipLog() {
    std::FILE* f = FileOpen(SKY_DIP_LOG_PATH, "ab");
    if (!f) return;
    const SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    int yy, mo, dd, hh, mi, ss;
    ReadDateTime(&yy, &mo, &dd, &hh, &mi, &ss);
    std::fprintf(f, "\r\n\r\n######################### Next Sky Tipping Calibration "
                    "##############################\r\n");
    std::fprintf(f, "Time/Date: %02d:%02d:%02d / %02d.%02d.%02d\r\n", hh, mi, ss, dd, mo, yy % 100);
    std::fprintf(f, "Radiometer: %s\r\n", State.RadiometerTypeName);
    for (int rx = 0; rx < 2; ++rx)
        if (k.TakingPart[rx])
            std::fprintf(f, "Chi^2 Thresh.(Rec.%d): %4.2f, Lin. Corr. Thresh.: %7.5f \r\n", rx + 1,
                         Shown(Mdf.MAChiThresh[rx]), Shown(Mdf.MACorrThresh[rx]));
    std::fprintf(f, "Environmental Temp.: %5.1f K\r\n", Shown(Sensors.AirTemperature));
    std::fprintf(f, "HotLoad Temp.: %5.1f K\r\n", Shown(k.HotLoadTemp));
    PerChannelLines(f, "Voltages (Rec.%d): \r\n", [&](int s) {
        for (int p = 0; p <= A; ++p)
            std::fprintf(f, "%6.4f V, ", Shown(k.SkyTipVoltages[s][p]));
    });
    PerReceiver(f, "Zenith Sky Temperatures (Rec.%d): ", [&](int s) {
        std::fprintf(f, "%5.1f K,  ", Shown(k.ZenithTemp[s]));
    });
    for (int rx = 0; rx < 2; ++rx) {
        if (!k.TakingPart[rx]) continue;
        std::fprintf(f, "Sky Temp. Convergence (Rec.%d): \r\n", rx + 1);
        for (int c = 0; c < CountOf(rx); ++c) {
            std::fprintf(f, "#%d ", c + 1);
            for (int it = 0; it < SKY_TIP_ITERATIONS; ++it)
                std::fprintf(f, "%5.1f K, ",
                             Shown(k.ZenithHistory[rx * CHANNELS_PER_RECEIVER + c][it]));
            std::fprintf(f, "\r\n");
        }
    }
    PerReceiver(f,
                "Tmr (Rec.%d): ", [&](int s) { std::fprintf(f, "%5.1f K,  ", Shown(k.Tmr[s])); });
    PerReceiver(
        f, "Tau Success (Rec.%d): ", [&](int s) { std::fprintf(f, "%d   ", k.TauSuccess[s]); });
    std::fprintf(f, "Airmass: ");
    for (int p = 0; p < A; ++p)
        std::fprintf(f, "%6.4f, ", Shown(k.Airmass[p]));
    std::fprintf(f, "\r\n");
    PerChannelLines(f, "Tau(Airmass), Rec.%d: \r\n", [&](int s) {
        for (int p = 0; p < A; ++p)
            std::fprintf(f, "%6.4f V, ", Shown(k.SlantOpacity[s][p]));
    });
    PerChannelLines(f, "DeltaT(Tau), Rec.%d: \r\n", [&](int s) {
        for (int p = 0; p < A; ++p)
            std::fprintf(f, "%4.1f K, ", Shown(k.BeamCorrection[s][p]));
    });
    PerReceiver(f, "Linear Correlation (Rec.%d): ", [&](int s) {
        std::fprintf(f, "%7.5f, ", Shown(k.LinearCorrelation[s]));
    });
    PerReceiver(
        f, "Chi^2 (Rec.%d): ", [&](int s) { std::fprintf(f, "%7.5f, ", Shown(k.ChiSquare[s])); });
    PerReceiver(f, "Tsys (Rec.%d):               ", [&](int s) {
        std::fprintf(f, "%6.1f K, ", Shown(Calibration.Tsys[s]));
    });
    PerReceiver(f, "Tsys if calibrated (Rec.%d): ", [&](int s) {
        std::fprintf(f, "%6.1f K, ", Shown(TsysIfCalibrated(s)));
    });
    PerReceiver(f, "Alpha (Rec.%d): ", [&](int s) {
        std::fprintf(f, "%6.4f, ", Shown(Calibration.Alpha[s]));
    });
    for (int rx = 0; rx < 2; ++rx)
        if (k.TakingPart[rx]) std::fprintf(f, "Total Success Result: %d\r\n", k.ReceiverResult[rx]);
    FileClose(f);
}
