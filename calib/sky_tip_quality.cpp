// The quality tests of a sky tipping and the decision which receivers' results are saved.
#include "acq/calibration.h"
#include "calib/sky_tip_fit_steps.h"
#include "calib/sky_tipping.h"
#include "core/config/radiometer_type.h"
#include "measure/measurement_definition.h"

namespace {

// The averager as it was before this run's pushes, for the slots of receivers not saved.
SkyTipAveragerStore AveragerBefore;

// Relies on TauSuccess becoming 2 only after UpdatePassingSlot has returned true.
bool AnyUpdated(int rx) {
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c)
        if (SkyTip.TauSuccess[rx * CHANNELS_PER_RECEIVER + c] == 2) return true;
    return false;
}

// A disabled test is not looked at, so with both disabled the receiver passes here and AnyUpdated
// decides alone.
bool ReceiverPasses(const QualityCounts& counts, int rx, int32_t needed) {
    if (Mdf.MASkyTipChiThresh && counts.Chi[rx] < needed) return false;
    if (Mdf.MASkyTipCorrThresh && counts.Corr[rx] < needed) return false;
    return true;
}

// Undoes this run's averager entries of a receiver that is not saved.
void RestoreAveragerSlots(int rx) {
    SkyTipAveragerStore& a = SkyTipAverager;
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        const int s = rx * CHANNELS_PER_RECEIVER + c;
        // Only slots flagged in this run are put back; the other slots of the store stay
        // untouched.
        if (!SkyTip.AveragerUpdated[s]) continue;
        SkyTip.AveragerUpdated[s] = 0;
        a.Count[s] = AveragerBefore.Count[s];
        for (int j = 0; j < AVERAGER_MAX_DEPTH; ++j) {
            a.Time[s][j] = AveragerBefore.Time[s][j];
            a.Input[s][j] = AveragerBefore.Input[s][j];
            a.Mean[s][j] = AveragerBefore.Mean[s][j];
        }
    }
}

// The new block must go back to the old values because SaveSkyTipCalibration writes both
// receivers' blocks, including that of a receiver that failed while the other succeeded.
void FailReceiver(int rx) {
    SkyTip.ReceiverResult[rx] = TIP_FAILURE;
    SkyTip.NewParameters[rx] = SkyTip.OldParameters[rx];
    RestoreAveragerSlots(rx);
}

} // namespace

void NoteAveragerBeforeFit() {
    // Copies the whole store, so it has to run before the first slot is updated; a later copy
    // would already contain this run's entries.
    AveragerBefore = SkyTipAverager;
}

void RestoreAveragerBeforeFit() {
    SkyTipAverager = AveragerBefore;
    for (int s = 0; s < MAX_CHANNELS; ++s)
        SkyTip.AveragerUpdated[s] = 0;
}

bool PassesQualityTests(int s, QualityCounts* counts) {
    const int c = s % CHANNELS_PER_RECEIVER;
    const bool dual = Radiometer.DualHousingReceiver1 != 0;
    // With a dual housing all slots count towards receiver 0, but channel 0 uses limit 0 and the
    // other channels limit 1. Slot 3 then takes limit 1 and count 0; without dual housing it takes
    // limit 0 and count 0.
    const int counted = dual ? 0 : s / CHANNELS_PER_RECEIVER;
    const int limit = dual ? (c == 0 ? 0 : 1) : s / CHANNELS_PER_RECEIVER;
    const int enabled = (Mdf.MASkyTipChiThresh ? 1 : 0) + (Mdf.MASkyTipCorrThresh ? 1 : 0);
    int passed = 0;
    // A slot whose bilateral sides disagreed passes no test, so it is accepted only when no test
    // is enabled.
    if (SkyTip.BilateralConsistent[s]) {
        if (Mdf.MASkyTipChiThresh && SkyTip.ChiSquare[s] <= Mdf.MAChiThresh[limit]) {
            ++passed;
            // Counted per test, even if the slot then misses the other one: with both enabled,
            // good chi^2 and poor correlation raise Chi but the slot is refused.
            ++counts->Chi[counted];
        }
        if (Mdf.MASkyTipCorrThresh && SkyTip.LinearCorrelation[s] >= Mdf.MACorrThresh[limit]) {
            ++passed;
            ++counts->Corr[counted];
        }
    }
    return passed == enabled;
}

void JudgeAndSave(const QualityCounts& counts) {
    SkyTipState& k = SkyTip;
    int32_t success[2] = {};
    const bool both = Radiometer.SkyTipCapable[0] && Radiometer.SkyTipCapable[1];
    if (Radiometer.SkyTipCapable[0] && k.TakingPart[0]) {
        // Only a radiometer whose second receiver cannot do sky tips asks for SkyTipMinChannels;
        // otherwise one passing channel per enabled test is enough.
        const int32_t needed =
            both ? 1 : (Radiometer.SkyTipMinChannels > 0 ? Radiometer.SkyTipMinChannels : 1);
        success[0] = ReceiverPasses(counts, 0, needed);
    }
    if (both && k.TakingPart[1]) success[1] = ReceiverPasses(counts, 1, 1);

    // Types that need several channels: a channel close to the chi^2 limit is taken as well.
    if (success[0] && Radiometer.SkyTipMinChannels > 2 && Mdf.MASkyTipChiThresh) {
        for (int c = 0; c < State.ChannelCountRx1 && c < CHANNELS_PER_RECEIVER; ++c) {
            // FittedLast is needed because ChiSquare may stem from an earlier iteration when the
            // last one failed.
            if (k.TauSuccess[c] == 2 || !k.FittedLast[c]) continue;
            // With a limit of 2.0, a channel up to 3.0 is taken. Correlation and bilateral
            // agreement are not asked for again.
            if (k.ChiSquare[c] <= 1.5f * Mdf.MAChiThresh[0] && UpdatePassingSlot(c))
                k.TauSuccess[c] = 2;
        }
    }
    // A receiver none of whose channels got new parameters has nothing to save.
    for (int rx = 0; rx < 2; ++rx)
        if (success[rx] && !AnyUpdated(rx)) success[rx] = 0;
    // Has to come before the save, so that failed receivers hand over their old parameters.
    for (int rx = 0; rx < 2; ++rx)
        if (!success[rx] && k.TakingPart[rx]) FailReceiver(rx);
    if (!success[0] && !success[1]) return;

    // When the save fails, the receivers that had passed are failed too, which puts back their
    // blocks and averager entries.
    if (!SaveSkyTipCalibration(k.HotLoadTemp, k.NewParameters, success)) {
        for (int rx = 0; rx < 2; ++rx)
            if (success[rx]) FailReceiver(rx);
        return;
    }
    // The averager goes to disk only after the calibration is saved, so the file gets no entries
    // from a run that was not kept.
    if (k.AveragerUsed) WriteSkyTipAverager(k.AveragerUpdated);
    Calibration.SkyTipUpdatedCalibration = 1;
    for (int rx = 0; rx < 2; ++rx)
        if (success[rx]) k.ReceiverResult[rx] = TIP_SUCCESS;
}
