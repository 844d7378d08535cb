// Reads the instrument's binary data files (detector voltages, housekeeping, meteorology,
// infrared, brightness temperatures, boundary-layer scans), its container file lists and the
// name listings of the link. Each data file becomes a table: one row per record, a column per
// value in its physical unit.
#pragma once

#include "host/link_error.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrvhost {

enum class DataFileKind { Lv0, Hkd, Met, Irt, Brt, Blb };

// "LV0", "HKD", ...
const char* DataFileKindName(DataFileKind kind);

struct DataColumn {
    std::string name; // e.g. "Tb 22.240 GHz", "pressure"
    std::string unit; // e.g. "K", "hPa", "" for flags and counts
};

struct DataRecord {
    int32_t time = 0;           // seconds since 2001-01-01 00:00:00
    std::vector<double> values; // one per column
};

struct DataFile {
    DataFileKind kind = DataFileKind::Brt;
    int32_t samples = 0;
    bool utc = true;
    // Header contents, as far as the kind carries them.
    int32_t radiometerType = 0;
    int32_t hkdMask = 0;
    int32_t sensorByte = 0;
    int32_t channelCount = 0;       // N, the distinct channels
    std::vector<float> frequencies; // BRT, BLB: N ascending; LV0: both receivers, compact
    std::vector<float> minimum, maximum;
    std::vector<float> irrWavelengths;
    float longitude = 0.0f, latitude = 0.0f;
    std::vector<float> alpha, delT;                   // LV0
    std::vector<double> scanElevations, scanAzimuths; // BLB, unpacked
    std::vector<DataColumn> columns;
    std::vector<DataRecord> records;
};

// Throws DecodeError when the bytes are no data file of a known kind, or its records do not
// fill it exactly.
DataFile ParseDataFile(std::span<const uint8_t> bytes);

// The packed pointing angle of the records, back to elevation and azimuth (degrees).
void UnpackAngle(float packed, double* elevation, double* azimuth);

struct FileListEntry {
    std::string name;
    int32_t offset = 0;
    int32_t size = 0;
};
// A container's file list (.FN). Throws DecodeError when it is cut short or malformed.
std::vector<FileListEntry> ParseFileList(std::span<const uint8_t> bytes);
// The reply of a directory listing: an int32 count and as many zero-terminated names.
std::vector<std::string> ParseNameListing(std::span<const uint8_t> bytes);

// "2026-12-18T06:13:20Z" for an instrument time.
std::string IsoTime(int32_t instrumentTime);

} // namespace qrvhost
