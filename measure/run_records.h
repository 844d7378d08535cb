// The latest record of each kind the measurement run produced, held until the next one of the
// same kind replaces it: the host's data poll sends them from here.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int MAX_BOUNDARY_LAYER_VALUES = MAX_CHANNELS * 81; // N channels x (80 angles + 1)

struct HousekeepingRecord {
    InstrumentTime Time = 0;
    uint8_t Mask = 0; // HKD mask of the record's groups
    float Longitude = 0.0f, Latitude = 0.0f;
    float HotLoadTemp1 = 0.0f, HotLoadTemp2 = 0.0f, Receiver1Temp = 0.0f, Receiver2Temp = 0.0f;
    float Receiver1Stability = 0.0f, Receiver2Stability = 0.0f;
    int32_t FreeDiskKB = 0;
    uint32_t Status = 0;
};

struct MeteoRecord {
    InstrumentTime Time = 0;
    uint8_t SensorByte = 0; // bits 0 and 1: wind speed and direction present
    uint8_t Rain = 0;
    float Pressure = 0.0f, AirTemperature = 0.0f, Humidity = 0.0f;
    float WindSpeed = 0.0f, WindDirection = 0.0f;
};

struct InfraredRecord {
    InstrumentTime Time = 0;
    uint8_t Rain = 0;
    int32_t Count = 0;
    float Temperatures[2] = {};
    float Angle = 0.0f; // packed
};

struct BrightnessRecord {
    InstrumentTime Time = 0;
    uint8_t Rain = 0;
    float Tb[MAX_CHANNELS] = {}; // data channel order
    float Angle = 0.0f;          // packed
};

// Filled by the boundary-layer scan: N blocks in data channel order, each of the temperatures
// at the A angles and the air temperature.
struct BoundaryLayerRecord {
    InstrumentTime Time = 0;
    uint8_t Flags = 0;
    int32_t AngleCount = 0;
    float Values[MAX_BOUNDARY_LAYER_VALUES] = {};
};

struct RunRecordState {
    HousekeepingRecord Housekeeping;
    MeteoRecord Meteo;
    InfraredRecord Infrared;
    BrightnessRecord Brightness;
    BoundaryLayerRecord BoundaryLayer;
};

extern RunRecordState RunRecords;

// One float holding an elevation and an azimuth, as data records and poll replies carry them.
float PackAngles(float elevation, float azimuth);
