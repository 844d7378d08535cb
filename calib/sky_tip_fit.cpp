// The total-power sky tipping fit: 20 iterations of zenith temperature, receiver calibration
// and opacity line per slot, then the quality tests, the parameter update and the save.
#include "acq/calibration.h"
#include "calib/sky_tip_fit_steps.h"
#include "calib/sky_tipping.h"
#include "core/config/radiometer_type.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

// Fits the sky opacity per slot by iterating between calibration and zenith temperature. FitSlot
// derives system temperature and gain from the hot-load and zenith voltages, turns the sky
// voltages into temperatures and passes them to FitSkyTemperatures, whose opacity line yields the
// zenith temperature for the next iteration. Results pass through the shared SkyTip state, which
// must already hold the measured voltages, air masses and Tmr. After the last iteration, fitted
// slots that pass the quality tests get new parameters, and JudgeAndSave decides per receiver what
// is kept.
float Rj(int s, float t) {
    return ToRayleighJeansTemp(s / CHANNELS_PER_RECEIVER + 1, s % CHANNELS_PER_RECEIVER, t);
}

float Physical(int s, float x) {
    return ToPhysicalTemp(s / CHANNELS_PER_RECEIVER + 1, s % CHANNELS_PER_RECEIVER, x);
}

// One iteration of a slot: the receiver calibration from the present zenith temperature, then
// the opacities and their line. False when the slot could not be fitted.
bool FitSlot(int s, int it) {
    SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    const double alpha = Calibration.Alpha[s];
    const float* v = k.SkyTipVoltages[s];
    const float v0 = v[0], va = v[A];
    const float th = Rj(s, k.HotLoadTemp);
    const float tz = Rj(s, k.ZenithTemp[s]);

    // With V = g * (T + Tsys)^alpha, y is the ratio (th + Tsys) / (tz + Tsys), which the next line
    // solves for Tsys. Example: alpha 1, th 290, tz 30 and y 2 give Tsys = (290 - 60) / 1 = 230,
    // and 520 / 260 is 2 again.
    const double y = v0 > 0.0f ? std::pow(double(va) / v0, 1.0 / alpha) : 1.0;
    const double tsys = y > 1.0 ? (th - tz * y) / (y - 1.0) : 10000.0;
    const double g = v0 / std::pow(tz + tsys, alpha);
    // Written as a negated comparison so that a gain that is not a number is rejected too.
    if (!(g > 0.0)) return false;
    double t[SKY_TIP_POSITIONS];
    for (int p = 0; p < A; ++p)
        t[p] = std::pow(v[p] / g, 1.0 / alpha) - tsys;
    return FitSkyTemperatures(s, it, t);
}

} // namespace

bool FitSkyTemperatures(int s, int it, const double* t) {
    SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    const float tmr = k.Tmr[s];
    const float tbg = Rj(s, COSMIC_BACKGROUND_K);
    float tau[SKY_TIP_POSITIONS];
    for (int p = 0; p < A; ++p) {
        HostPoll();
        // Keeps the divisor below away from zero; a temperature that is not a number fails here as
        // well.
        if (!(std::fabs(tmr - t[p]) >= 0.1)) return false;
        const double q = (tmr - tbg) / (tmr - t[p]);
        if (!(q > 0.0)) return false;
        // Example: tmr 270, tbg 2.7 and t 30 give q = 267.3 / 240 = 1.114 and an opacity of about
        // 0.108.
        const double tau0 = std::log(q);
        // The beam-width correction in K needs a first opacity, so the logarithm is taken twice:
        // once uncorrected, then with dt removed. At the zenith the huge TanSquared makes the
        // first term vanish.
        const double dt = tau0 * ((2.0 - tau0) / k.TanSquared[p] + 2.0) * (tmr - tbg) *
                          Radiometer.BeamWidthSquared[s] * 0.09017 * std::exp(-tau0);
        const double qc = (tmr - tbg) / (tmr - (t[p] - dt));
        if (!(qc > 0.0) || !std::isfinite(qc)) return false;
        tau[p] = float(std::log(qc));
        k.SlantOpacity[s][p] = tau[p];
        k.BeamCorrection[s][p] = float(dt);
        HostPoll();
    }
    float slope = 0.0f, chi = 0.0f;
    const float corr = FitOpacitySlope(k.Airmass, tau, A, &slope, &chi);
    if (!std::isfinite(slope) || !std::isfinite(chi) || !std::isfinite(corr)) return false;
    // From here the line's values count as results, even if the slope is rejected below. The 1
    // also survives a failure in a later iteration, which is why FittedLast exists.
    k.TauSuccess[s] = 1;
    k.LinearCorrelation[s] = corr;
    k.ChiSquare[s] = chi;
    k.SkyTipVariance[s] = 0.0f;
    k.TauZenith[s] = slope;
    if (!(slope > 0.0f)) return false;
    // Inverts the opacity formula at air mass 1. On any failure ZenithTemp keeps its previous
    // value, and the next iteration starts from that.
    const float zenith = Physical(s, float(tmr - (tmr - tbg) * std::exp(-double(slope))));
    if (!(zenith > 0.0f) || !std::isfinite(zenith)) return false;
    k.ZenithTemp[s] = zenith;
    k.ZenithHistory[s][it] = zenith;
    return true;
}

// New parameters of a slot that passed, into the receiver's new block. True when updated.
bool UpdatePassingSlot(int s) {
    SkyTipState& k = SkyTip;
    const int A = k.AngleCount;
    const int rx = s / CHANNELS_PER_RECEIVER, c = s % CHANNELS_PER_RECEIVER;
    ReceiverParameters& block = k.NewParameters[rx];
    const float v0 = k.SkyTipVoltages[s][0], va = k.SkyTipVoltages[s][A];
    const float th = Rj(s, k.HotLoadTemp), tz = Rj(s, k.ZenithTemp[s]);
    // Without the non-linearity fit the model is linear: Alpha 1 and Tn 0, with Tsys and Gain from
    // two points. If the ambient voltage is not above the zenith's, the block's present Tsys
    // stays.
    if (!Radiometer.FitNonLinearity) {
        const float y = va / v0;
        float tsys = block.Tsys[c];
        if (y > 1.0f) tsys = (th - tz * y) / (y - 1.0f);
        const float gain = va / (th + tsys);
        // Checked before the first write, so a rejected slot leaves the block as it was.
        if (!std::isfinite(tsys) || !std::isfinite(gain) || !(gain > 0.0f)) return false;
        block.Alpha[c] = 1.0f;
        block.Tn[c] = 0.0f;
        block.Tsys[c] = tsys;
        block.Gain[c] = gain;
        return true;
    }
    SlotParameters p;
    if (!DeriveParametersWithNoise(s, th, tz, va, k.AmbientNoiseVolts[s], v0, k.ZenithNoiseVolts[s],
                                   &p))
        return false;
    block.Alpha[c] = p.Alpha;
    block.Tsys[c] = p.Tsys;
    block.Gain[c] = p.Gain;
    block.Tn[c] = p.Tn;
    return true;
}

void RunSkyTipFit() {
    SkyTipState& k = SkyTip;
    for (int s = 0; s < MAX_CHANNELS; ++s) {
        k.ZenithTemp[s] = ZENITH_START_K;
        k.FittedLast[s] = 0;
    }
    NoteAveragerBeforeFit();
    QualityCounts counts;
    for (int it = 0; it < SKY_TIP_ITERATIONS; ++it) {
        const bool last = it == SKY_TIP_ITERATIONS - 1;
        for (int rx = 0; rx < 2; ++rx) {
            if (!k.TakingPart[rx]) continue;
            const int32_t n = rx == 0 ? State.ChannelCountRx1 : State.ChannelCountRx2;
            for (int c = 0; c < n && c < CHANNELS_PER_RECEIVER; ++c) {
                const int s = rx * CHANNELS_PER_RECEIVER + c;
                const bool fitted = FitSlot(s, it);
                // Provisional: JudgeAndSave overwrites it with success if the receiver is saved
                // after all.
                if (!fitted) k.ReceiverResult[rx] = TIP_FAILURE;
                if (!last) continue;
                k.FittedLast[s] = fitted;
                if (fitted && PassesQualityTests(s, &counts)) {
                    // 2 means that new parameters are in the block; a slot that was only fitted
                    // stays at 1.
                    if (UpdatePassingSlot(s)) k.TauSuccess[s] = 2;
                }
            }
        }
    }
    JudgeAndSave(counts);
}
