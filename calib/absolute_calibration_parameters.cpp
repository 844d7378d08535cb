/*
 * Defines the one shared record of absolute calibration start parameters, with header defaults.
 */
#include "calib/calibrations.h"

AbsoluteCalibrationParameters AbsCalParams;
