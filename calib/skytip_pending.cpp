// Sky tipping retrieval coefficients before they are built.
#include "calib/calibrations.h"

void LoadDefaultTmrCoefficients() {}
