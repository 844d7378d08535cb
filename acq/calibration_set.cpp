/*
 * Defines the one calibration set that the acquisition code shares.
 */
#include "acq/calibration.h"

CalibrationSet Calibration;
