/*
 * Defines the one shared record of which calibration is running.
 */
#include "calib/calibrations.h"

CalibrationActivityState CalActivity;
