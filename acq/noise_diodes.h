// The noise-diode check that integrations without noise switching make, and its result.
#pragma once

// Which receiver's noise diode the check found responding, and whether it decided that
// receiver's mark at all.
struct NoiseDiodeMarks {
    bool Responds[2] = {false, false};
    bool Assigned[2] = {false, false};
};

// Whether the check runs: some receiver without noise switching has a noise diode.
bool NoiseCheckNeeded();
// Converts every channel with both switches on and then off and tests the steps; leaves the
// switch register at (0, 0).
void CheckNoiseDiodes(NoiseDiodeMarks* marks);
