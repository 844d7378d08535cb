// The Dicke sky tipping fit: receiver 1's channels with the linear Dicke model; the parameters
// of passing channels apply at once and are saved, the old ones return when the run fails.
#include "acq/calibration.h"
#include "calib/sky_tip_fit_steps.h"
#include "calib/sky_tipping.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "devices/rtc.h"
#include "measure/measurement_definition.h"
#include <cmath>
#include <cstdio>

namespace {

// The parts of the calibration set that OldParameters does not cover in PutBackOldParameters; a
// failed run needs both to return to its starting state.
struct DickeSnapshot {
    float DelT[MAX_CHANNELS];
    float MeanHotLoadTemp[2];
};

DickeSnapshot Before;

float Rj(int c, float t) {
    return ToRayleighJeansTemp(1, c, t);
}

// The hot-load temperature a channel sees.
float HotLoadOf(int c) {
    // Only the first two channels have a hot load of their own with split sensors; it is taken as
    // the receiver temperature plus the channel's offset.
    if (!Radiometer.SplitHotLoadSensors || c > 1) return SkyTip.HotLoadTemp;
    return SkyTip.ReceiverTemp[c] + Calibration.DelT[c];
}

// With split sensors the Dicke-switched voltage stands for the hot load. Otherwise it is the plain
// voltage at index AngleCount, the ambient position that follows the sky angles.
float AmbientOf(int c) {
    return Radiometer.SplitHotLoadSensors ? SkyTip.AmbientSwitchedVolts[c]
                                          : SkyTip.SkyTipVoltages[c][SkyTip.AngleCount];
}

// Draws a line through the ambient and zenith points, using the current ZenithTemp, and converts
// each position's voltage to a temperature for the common fit. False means the channel gave no
// usable line or fit in this iteration.
bool FitChannel(int c, int it, std::FILE* zenithFile) {
    SkyTipState& k = SkyTip;
    const float th = HotLoadOf(c);
    // The two temperatures form the divisor of the slope, so they must lie at least 1 K apart. The
    // negated test also rejects a NaN.
    if (!(std::fabs(k.ZenithTemp[c] - th) >= 1.0f)) return false;
    const double va = AmbientOf(c), v0 = k.SkyTipVoltages[c][0];
    // With 290 K at 1.0 V and 20 K at 0.4 V the slope is 0.6 / 270 = 0.00222 V/K and the offset
    // 0.356 V, so a position at 0.5 V reads 65 K.
    const double slope = (va - v0) / (double(Rj(c, th)) - Rj(c, k.ZenithTemp[c]));
    const double offset = va - Rj(c, th) * slope;
    if (!(slope > 0.0)) return false;
    double t[SKY_TIP_POSITIONS];
    for (int p = 0; p < k.AngleCount; ++p)
        t[p] = (k.SkyTipVoltages[c][p] - offset) / slope;
    if (!FitSkyTemperatures(c, it, t)) return false;
    if (zenithFile)
        std::fprintf(zenithFile, "%6.2f GHz: TB(Zenit)=%6.1f K\r\n",
                     double(State.Receiver1Frequencies[c]), double(k.ZenithTemp[c]));
    return true;
}

// New parameters of a passing channel, straight into the set and the new block.
void UpdateChannel(int c) {
    SkyTipState& k = SkyTip;
    CalibrationSet& set = Calibration;
    const float th = HotLoadOf(c);
    const float ta = Rj(c, th), tz = Rj(c, k.ZenithTemp[c]);
    const float va = AmbientOf(c), v0 = k.SkyTipVoltages[c][0];
    const float d = k.NoiseDifference[c];
    // A dead zenith voltage determines nothing: the channel keeps its parameters.
    if (!(v0 > 0.0f)) return;
    float tsys = set.Tsys[c];
    const float y = va / v0;
    // Without a hot-to-zenith ratio above 1 the previous Tsys is kept, and the gain follows from
    // it.
    if (y > 1.0f) tsys = (ta - tz * y) / (y - 1.0f);
    float gain = va / (ta + tsys);
    float tn = set.Tn[c];
    if (gain > 0.0f) tn = d / gain;
    // Alpha is formed with the gain found before averaging; the averager below changes only Tn,
    // Gain and Tsys.
    const float alpha = ((k.AmbientSwitchedVolts[c] - k.ZenithSwitchedVolts[c]) / gain) / (ta - tz);
    if (Mdf.SkyTipAverager && std::isfinite(tn) && tn > 0.0f) {
        k.AveragerUpdated[c] = 1;
        k.AveragerUsed = 1;
        tn = PushSkyTipAverager(c, tn, NowSeconds());
        if (tn > 0.0f) {
            // The averaged Tn fixes the gain, and Tsys is then chosen so that the ambient voltage
            // still fits. For d = 0.4 V and Tn = 160 K the gain is 0.0025 V/K; with va = 1.1 V and
            // ta = 290 K, Tsys becomes 440 - 290 = 150 K.
            gain = d / tn;
            if (gain > 0.0f) tsys = va / gain - ta;
        }
    }
    // Everything is checked before the first write, so a channel never ends up with a mixture of
    // old and new parameters.
    if (!std::isfinite(tsys) || !std::isfinite(gain) || !(gain > 0.0f) || !std::isfinite(tn) ||
        !std::isfinite(alpha))
        return;
    set.Tsys[c] = tsys;
    set.Gain[c] = gain;
    set.Tn[c] = tn;
    set.Alpha[c] = alpha;
    k.NewParameters[0].Tsys[c] = tsys;
    k.NewParameters[0].Gain[c] = gain;
    k.NewParameters[0].Tn[c] = tn;
    k.NewParameters[0].Alpha[c] = alpha;
    // With split sensors DelT is an input of HotLoadOf, so it is not derived here; the hot-load
    // means are then kept by channel instead of by receiver.
    if (!Radiometer.SplitHotLoadSensors) {
        const float delt = ToPhysicalTemp(
            1, c, k.AmbientSwitchedVolts[c] / gain - Rj(c, k.ReceiverTemp[0]) - tsys);
        if (std::isfinite(delt) && c < MAX_CHANNELS) set.DelT[c] = delt;
        set.MeanHotLoadTemp[0] = th;
    } else if (c <= 1) {
        set.MeanHotLoadTemp[c] = th;
    }
    // 2 marks a channel whose parameters were really replaced; the early returns above leave the
    // mark alone, and the run counts as updated only if it finds a 2.
    k.TauSuccess[c] = 2;
}

// Here rx counts from 0. The new block is reset as well, so that it agrees with the set in memory.
void PutBackOldParameters(int rx) {
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        const int s = rx * CHANNELS_PER_RECEIVER + c;
        Calibration.Alpha[s] = SkyTip.OldParameters[rx].Alpha[c];
        Calibration.Tsys[s] = SkyTip.OldParameters[rx].Tsys[c];
        Calibration.Gain[s] = SkyTip.OldParameters[rx].Gain[c];
        Calibration.Tn[s] = SkyTip.OldParameters[rx].Tn[c];
    }
    SkyTip.NewParameters[rx] = SkyTip.OldParameters[rx];
}

} // namespace

// Improves the fit over several passes, and in the last one tests the channels and applies their
// parameters. The run is then judged as a whole: either everything is put back, or channels
// narrowly missing the chi-square limit may be added and the set is saved.
void RunDickeSkyTipFit() {
    SkyTipState& k = SkyTip;
    const int32_t n = State.ChannelCountRx1 < CHANNELS_PER_RECEIVER ? State.ChannelCountRx1
                                                                    : CHANNELS_PER_RECEIVER;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        k.ZenithTemp[c] = ZENITH_START_K;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        Before.DelT[s] = Calibration.DelT[s];
    Before.MeanHotLoadTemp[0] = Calibration.MeanHotLoadTemp[0];
    Before.MeanHotLoadTemp[1] = Calibration.MeanHotLoadTemp[1];
    // Must precede the loop, because UpdateChannel feeds the averager and a rejected run has to
    // take those values out again.
    NoteAveragerBeforeFit();
    QualityCounts counts;
    for (int it = 0; it < SKY_TIP_ITERATIONS; ++it) {
        const bool last = it == SKY_TIP_ITERATIONS - 1;
        std::FILE* zenithFile = last ? FileOpen(DICKE_ZENITH_PATH, "wb") : nullptr;
        for (int c = 0; c < n; ++c) {
            const bool fitted = FitChannel(c, it, zenithFile);
            // Provisional: the code after the loop sets the final result on each of its ways out.
            if (!fitted) k.ReceiverResult[0] = TIP_FAILURE;
            if (!last) continue;
            k.FittedLast[c] = fitted;
            if (fitted && PassesQualityTests(c, &counts)) UpdateChannel(c);
        }
        if (zenithFile) FileClose(zenithFile);
    }
    // A setting of zero or less still demands one passing channel. The two counts matter only when
    // their threshold test is switched on.
    const int32_t needed = Radiometer.SkyTipMinChannels > 0 ? Radiometer.SkyTipMinChannels : 1;
    const bool chiShort = Mdf.MASkyTipChiThresh && counts.Chi[0] < needed;
    const bool corrShort = Mdf.MASkyTipCorrThresh && counts.Corr[0] < needed;
    bool updated = false;
    for (int c = 0; c < n; ++c)
        updated = updated || k.TauSuccess[c] == 2;
    if (Radiometer.SkyTipCapable[0] && (chiShort || corrShort || !updated)) {
        PutBackOldParameters(0);
        if (Radiometer.SkyTipCapable[1]) PutBackOldParameters(1);
        for (int s = 0; s < MAX_CHANNELS; ++s)
            Calibration.DelT[s] = Before.DelT[s];
        Calibration.MeanHotLoadTemp[0] = Before.MeanHotLoadTemp[0];
        Calibration.MeanHotLoadTemp[1] = Before.MeanHotLoadTemp[1];
        RestoreAveragerBeforeFit();
        k.ReceiverResult[0] = TIP_FAILURE;
        return;
    }
    // Second chance for fitted channels, reached only once the run is accepted, so it cannot
    // rescue a failed one. With a limit of 0.4, chi-square up to 0.6 passes. The mark is lowered
    // to 1 to tell these channels from those that passed the tests.
    if (Radiometer.SkyTipMinChannels > 2 && Mdf.MASkyTipChiThresh) {
        for (int c = 0; c < n; ++c) {
            if (k.TauSuccess[c] == 2 || !k.FittedLast[c]) continue;
            if (k.ChiSquare[c] <= 1.5f * Mdf.MAChiThresh[0]) {
                UpdateChannel(c);
                k.TauSuccess[c] = 1;
            }
        }
    }
    // Only receiver 1 is reported as successful, since this fit handles no other channels.
    const int32_t successful[2] = {1, 0};
    if (!SaveSkyTipCalibration(k.HotLoadTemp, k.NewParameters, successful)) {
        k.ReceiverResult[0] = TIP_FAILURE;
        return;
    }
    if (k.AveragerUsed) WriteSkyTipAverager(k.AveragerUpdated);
    Calibration.SkyTipUpdatedCalibration = 1;
    k.ReceiverResult[0] = TIP_SUCCESS;
}
