// The noise-diode check that integrations without noise switching make, and its result.
#pragma once

// Which receiver's noise diode was found responding. The check overwrites only the marks of
// the receivers it tests; the others keep what the integration found itself.
struct NoiseDiodeMarks {
    bool Responds[2] = {false, false};
};

// Whether the check runs: some receiver without noise switching has a noise diode.
bool NoiseCheckNeeded();
// Converts every channel with both switches on and then off and tests the steps; leaves the
// switch register at (0, 0).
void CheckNoiseDiodes(NoiseDiodeMarks* marks);
