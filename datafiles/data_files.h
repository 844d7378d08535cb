// The six data file kinds: their in-memory images and the writers that fill them. A file is
// begun (header with Samples 0), receives records, and is finished: its header completed, its
// name given the batch index and its bytes stored in the container of its kind.
#pragma once

#include "core/state.h"
#include <cstdint>

// Kinds, in the order the containers are rotated and deleted.
constexpr int32_t DATA_KIND_LV0 = 0; // detector voltages
constexpr int32_t DATA_KIND_HKD = 1; // housekeeping
constexpr int32_t DATA_KIND_MET = 2; // meteorological sensors
constexpr int32_t DATA_KIND_IRT = 3; // infrared radiometers
constexpr int32_t DATA_KIND_BRT = 4; // brightness temperatures
constexpr int32_t DATA_KIND_BLB = 5; // boundary-layer scans
constexpr int32_t DATA_KIND_COUNT = 6;

// File codes at offset 0 of each kind.
constexpr int32_t LV0_FILE_CODE = 111112;
constexpr int32_t HKD_FILE_CODE = 837854832;
constexpr int32_t MET_FILE_CODE = 599658944;
constexpr int32_t IRT_FILE_CODE = 671112496;
constexpr int32_t BRT_FILE_CODE = 666666;
constexpr int32_t BLB_FILE_CODE = 567845848;

// Records the detector-voltage image holds before it spills into LV0.TMP.
constexpr int32_t LV0_RECORDS_IN_MEMORY = 350;
// Values of the boundary-layer scan matrix as the scan keeps it.
constexpr int32_t BLB_DATA_VALUES = 200;

// HKD mask bits: the optional groups of a housekeeping record.
constexpr uint8_t HKD_POSITION = 0x01;
constexpr uint8_t HKD_TEMPERATURES = 0x02;
constexpr uint8_t HKD_STABILITY = 0x04;
constexpr uint8_t HKD_DISK = 0x08;
constexpr uint8_t HKD_RESERVED = 0x10;
constexpr uint8_t HKD_STATUS = 0x20;

// "LV0", "HKD", ... by kind; -1 from DataKindOfExtension for anything else.
const char* DataKindExtension(int32_t kind);
int32_t DataKindOfExtension(const char* extension);

// Elevation and azimuth (degrees) packed into one float as the records carry them.
float PackAngles(float elevation, float azimuth);

// Names the image (base name + "." + extension), empties it and writes the header.
void BeginDataFile(int32_t kind);
// 1 while the kind's file is begun and not finished.
int32_t DataFileIsOpen(int32_t kind);

// Each append returns 1 when the record was written, 0 when the file is not open or the image
// is full. Values are taken in the compact channel order (receiver 1, then receiver 2).
int32_t AppendLv0Record(); // from the level-0 sample and the current state
int32_t AppendHkdRecord(InstrumentTime time);
// values: S sensor values (pressure, air temperature, humidity[, wind speed, wind direction]).
int32_t AppendMetRecord(const float* values, InstrumentTime time, int32_t rainFlag);
// values: the C1 + C2 brightness temperatures followed by the packed angle.
int32_t AppendBrtRecord(const float* values, InstrumentTime time, int32_t rainFlag);
// values: the scan matrix of valueCount floats, the block of compact channel c (A + 1 values)
// at c * (A + 1); values a block would take from beyond the matrix are written as 0.
int32_t AppendBlbRecord(const float* values, int32_t valueCount, InstrumentTime time,
                        int32_t flags);
// values: IrrCount infrared readings followed by the packed angle.
int32_t AppendIrtRecord(const float* values, InstrumentTime time, int32_t rainFlag);

// Completes the header, names the file with the index (0: no suffix) and stores it. 1 when
// stored, 0 when the file was not open or could not be stored.
int32_t FinishDataFile(int32_t kind, int32_t index);
// Finishes every open file with index 0 (before a restart or when the program is ended).
void StoreOpenDataFiles();

// The image of a kind as it stands (tests and the storage).
const uint8_t* DataFileImage(int32_t kind);
int32_t DataFileImageLength(int32_t kind);
const char* DataFileName(int32_t kind);
int32_t DataFileSamples(int32_t kind);
