// The calibration record as ABSCAL.CLB holds it after its magic and ABSCAL.HIS repeats it:
// little-endian int32 and float32 without padding, 360 + 4 * (N1 + N2) bytes.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int32_t CALIBRATION_RECORD_FIXED_BYTES = 360;
constexpr int32_t CALIBRATION_RECORD_MAX_BYTES = CALIBRATION_RECORD_FIXED_BYTES + 4 * MAX_CHANNELS;
// Header fields before the channel counts: type, two flags, two times, eight floats, five
// reserved words.
constexpr int32_t CALIBRATION_HEADER_BYTES = 72;

struct CalibrationRecord {
    int32_t RadiometerType = 0;
    int32_t ReceiverCalibrated[2] = {};
    int32_t CalibrationTime[2] = {};
    float AirTempAtCalibration[2] = {};
    float AirPressure[2] = {};
    float MeanHotLoadTemp[2] = {};
    float LN2Temp[2] = {};
    int32_t ChannelCount[2] = {};
    float Frequencies[2][CHANNELS_PER_RECEIVER] = {};
    int32_t ChannelCalibrated[MAX_CHANNELS] = {};
    float Gain[MAX_CHANNELS] = {};
    float Tn[MAX_CHANNELS] = {};
    float Tsys[MAX_CHANNELS] = {};
    float Alpha[MAX_CHANNELS] = {};
};

// Bytes the record takes; channel counts outside 0..7 count as 0.
int32_t CalibrationRecordLength(const CalibrationRecord& record);
// Writes the record at out (room for CALIBRATION_RECORD_MAX_BYTES); returns its length.
int32_t EncodeCalibrationRecord(const CalibrationRecord& record, uint8_t* out);
// Reads a record from n bytes. 1 when complete; 0 when the bytes end early or a channel count
// lies outside 0..7 (the record is then only partly filled).
int32_t DecodeCalibrationRecord(const uint8_t* in, int32_t n, CalibrationRecord* record);

// The set in memory with the running type and channel layout.
CalibrationRecord RecordFromCalibrationSet();
// Copies the per-receiver fields of receiver r (1, 2) from one record to another.
void CopyReceiverFields(const CalibrationRecord& from, int receiver, CalibrationRecord* to);

// Little-endian values at a byte position, advancing it.
void PutLeInt32(uint8_t* out, int32_t* position, int32_t value);
void PutLeFloat(uint8_t* out, int32_t* position, float value);
int32_t GetLeInt32(const uint8_t* in, int32_t position);
float GetLeFloat(const uint8_t* in, int32_t position);
