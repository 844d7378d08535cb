// Steps of the sky tipping fits that both variants share.
#pragma once

#include <cstdint>

// Passed tests per receiver (the receiver whose count the slot feeds) and test.
struct QualityCounts {
    int32_t Chi[2] = {};
    int32_t Corr[2] = {};
};

// The enabled quality tests of a fitted slot (last iteration); counts its passed tests.
bool PassesQualityTests(int slot, QualityCounts* counts);
// Total-power update of a passing slot into its receiver's new block. True when updated.
bool UpdatePassingSlot(int slot);
// Which receivers succeed, the relaxed second pass, the save and the receiver results.
void JudgeAndSave(const QualityCounts& counts);

// Opacities of a slot's sky positions from their RJ temperatures, their line and the new
// zenith temperature (iteration it). False when the slot could not be fitted.
bool FitSkyTemperatures(int slot, int it, const double* temperatures);
// Notes the averager as it is when the fit begins; puts it back (this run's entries undone).
void NoteAveragerBeforeFit();
void RestoreAveragerBeforeFit();
