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
    // Infinity becomes 0 as well, so a 0 in the log can stand for an undefined value as well as
    // for a real zero.
    return std::isfinite(x) ? double(x) : 0.0;
}

// The count bounds the channel loops, so the clamp keeps the slot index within the receiver's
// block.
int32_t CountOf(int rx) {
    const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

float FrequencyOf(int rx, int c) {
    return rx == 0 ? State.Receiver1Frequencies[c] : State.Receiver2Frequencies[c];
}

// A line per taking-part receiver: the label (with the receiver's number), then the value of
// each of its channels from a table by slot.
void SlotLine(std::FILE* f, const char* label, const float* bySlot, const char* format) {
    // The label is itself a format string and must hold exactly one integer conversion, for the
    // receiver number. The value format must take one double.
    for (int rx = 0; rx < 2; ++rx) {
        if (!SkyTip.TakingPart[rx]) continue;
        std::fprintf(f, label, rx + 1);
        for (int c = 0; c < CountOf(rx); ++c)
            std::fprintf(f, format, Shown(bySlot[rx * CHANNELS_PER_RECEIVER + c]));
        std::fprintf(f, "\r\n");
    }
}

// A label line per taking-part receiver, then a line per channel: its frequency and the values
// of `positions` positions from a table by slot and position.
void PositionLines(std::FILE* f, const char* label, const float (*bySlot)[SKY_TIP_POSITIONS],
                   int positions, const char* format) {
    for (int rx = 0; rx < 2; ++rx) {
        if (!SkyTip.TakingPart[rx]) continue;
        std::fprintf(f, label, rx + 1);
        for (int c = 0; c < CountOf(rx); ++c) {
            std::fprintf(f, "%5.2f GHz: ", Shown(FrequencyOf(rx, c)));
            const float* values = bySlot[rx * CHANNELS_PER_RECEIVER + c];
            // Each row has SKY_TIP_POSITIONS entries, so positions must not exceed that.
            for (int p = 0; p < positions; ++p)
                std::fprintf(f, format, Shown(values[p]));
            std::fprintf(f, "\r\n");
        }
    }
}

} // namespace

// The Tsys this tipping implies, from the zenith voltage v0 and the hot-load voltage va, which is
// stored behind the sky angles at index AngleCount. The ratio y = (va / v0)^(1 / Alpha) equals (th
// + Tsys) / (tz + Tsys), solved here for Tsys. With Alpha 1, v0 0.50, va 0.78, th 290 and tz 10, y
// is 1.56 and Tsys is (290 - 15.6) / 0.56 = 490.
float TsysIfCalibrated(int s) {
    const SkyTipState& k = SkyTip;
    const int r = s / CHANNELS_PER_RECEIVER + 1, c = s % CHANNELS_PER_RECEIVER;
    const float v0 = k.SkyTipVoltages[s][0], va = k.SkyTipVoltages[s][k.AngleCount];
    const double y = v0 > 0.0f ? std::pow(double(va) / v0, 1.0 / Calibration.Alpha[s]) : 1.0;
    // 10000 marks a channel without a usable ratio: the zenith voltage is not positive, or the hot
    // load does not read higher than the sky. NaN also ends up here, and the division below cannot
    // meet y = 1.
    if (!(y > 1.0)) return 10000.0f;
    const double th = ToRayleighJeansTemp(r, c, k.HotLoadTemp);
    const double tz = ToRayleighJeansTemp(r, c, k.ZenithTemp[s]);
    return float((th - tz * y) / (y - 1.0));
}

// Writes one block from SkyTip and Calibration as they stand at the call, so it belongs after the
// tipping's evaluation. If the file cannot be opened, the record is dropped without a message.
void AppendSkyDipLog() {
    // Append mode keeps the earlier records, and binary mode writes the explicit "\r\n" line ends
    // unchanged.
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
    // One position more than the sky angles, so that the hot-load voltage appears as the last
    // column. The opacity and beam-correction tables below have no such entry and use A.
    PositionLines(f, "Voltages (Rec.%d): \r\n", k.SkyTipVoltages, A + 1, "%6.4f V, ");
    SlotLine(f, "Zenith Sky Temperatures (Rec.%d): ", k.ZenithTemp, "%5.1f K,  ");
    for (int rx = 0; rx < 2; ++rx) {
        if (!k.TakingPart[rx]) continue;
        std::fprintf(f, "Sky Temp. Convergence (Rec.%d): \r\n", rx + 1);
        for (int c = 0; c < CountOf(rx); ++c) {
            std::fprintf(f, "#%d ", c + 1);
            // Prints the full iteration history of each channel, in order, so a reader can see
            // whether the zenith temperature settled.
            for (int it = 0; it < SKY_TIP_ITERATIONS; ++it)
                std::fprintf(f, "%5.1f K, ",
                             Shown(k.ZenithHistory[rx * CHANNELS_PER_RECEIVER + c][it]));
            std::fprintf(f, "\r\n");
        }
    }
    SlotLine(f, "Tmr (Rec.%d): ", k.Tmr, "%5.1f K,  ");
    for (int rx = 0; rx < 2; ++rx) {
        if (!k.TakingPart[rx]) continue;
        std::fprintf(f, "Tau Success (Rec.%d): ", rx + 1);
        for (int c = 0; c < CountOf(rx); ++c)
            std::fprintf(f, "%d   ", k.TauSuccess[rx * CHANNELS_PER_RECEIVER + c]);
        std::fprintf(f, "\r\n");
    }
    std::fprintf(f, "Airmass: ");
    for (int p = 0; p < A; ++p)
        std::fprintf(f, "%6.4f, ", Shown(k.Airmass[p]));
    std::fprintf(f, "\r\n");
    PositionLines(f, "Tau(Airmass), Rec.%d: \r\n", k.SlantOpacity, A, "%6.4f V, ");
    PositionLines(f, "DeltaT(Tau), Rec.%d: \r\n", k.BeamCorrection, A, "%4.1f K, ");
    SlotLine(f, "Linear Correlation (Rec.%d): ", k.LinearCorrelation, "%7.5f, ");
    SlotLine(f, "Chi^2 (Rec.%d): ", k.ChiSquare, "%7.5f, ");
    SlotLine(f, "Tsys (Rec.%d):               ", Calibration.Tsys, "%6.1f K, ");
    float implied[MAX_CHANNELS];
    // Filled for all slots because SlotLine looks values up by slot; only the receivers taking
    // part are printed. Next to the Tsys line above, it lets the stored value be compared with the
    // one this tipping implies.
    for (int s = 0; s < MAX_CHANNELS; ++s)
        implied[s] = TsysIfCalibrated(s);
    SlotLine(f, "Tsys if calibrated (Rec.%d): ", implied, "%6.1f K, ");
    SlotLine(f, "Alpha (Rec.%d): ", Calibration.Alpha, "%6.4f, ");
    // These lines carry no receiver number: if both receivers take part, the first line is
    // receiver 1's.
    for (int rx = 0; rx < 2; ++rx)
        if (k.TakingPart[rx]) std::fprintf(f, "Total Success Result: %d\r\n", k.ReceiverResult[rx]);
    FileClose(f);
}
