// State and shared steps of the calibrations that run inside a measurement: noise-diode,
// relative and sky tipping calibration.
#pragma once

#include "calib/calibrations.h"
#include <cstdint>

// Which calibration is in progress (CalActivity.CalibrationInProgress).
constexpr int32_t CAL_NONE = 0;
constexpr int32_t CAL_RELATIVE = 1;
constexpr int32_t CAL_NOISE = 2;
constexpr int32_t CAL_SKY_TIP = 3;

// The data-record flag bit of integrations made by a calibration.
constexpr uint16_t RECORD_FLAG_CALIBRATION = 0x0008;

struct CalibrationProcedureState {
    // Flag word of the data records: bits set by the calibrations' integrations.
    uint16_t RecordFlags = 0;
    // Integrations the calibrations have made since power-up.
    int32_t CalibrationIntegrations = 0;
};

extern CalibrationProcedureState CalProc;

// The relative calibration without console texts and without the mirror's return (the caller
// goes on with its own pointing); nothing on Dicke instruments.
void RunQuickRelativeCalibration();

// Shared steps.
// After each calibration integration: the housekeeping sample and the record flag.
void AfterCalibrationIntegration();
// The elevation mirror to the ambient target (encoder: -90 degrees, else its reference run).
void MoveToAmbientTarget();
// The mode the procedure found, unless a host command changed the calibrating mode meanwhile
// (a stop or halt must stay in force).
void RestoreOperatingMode(int32_t remembered);
// True when a host command stopped the measurement.
bool MeasurementStopped();
