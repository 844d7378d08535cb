// Data file naming and storage in the data directory C:\QRV\QRVDATA\: one container and file
// list per kind (and a second pair while the disk fills), and the host's view of them as "M:"
// files.
#pragma once

#include "core/state.h"
#include "datafiles/data_files.h"
#include <cstdint>

constexpr int32_t STORAGE_MINIMUM_KB = 10000;
constexpr int32_t NAME_TABLE_ENTRIES = 50000;
constexpr int32_t NAME_TABLE_NAME_BYTES = 20; // 19 characters and the terminator
constexpr int32_t BASE_NAME_BYTES = 9;        // 8 characters and the terminator
constexpr int32_t SELECTOR_DATA = 0;
constexpr int32_t SELECTOR_INSTALLATION = 1;
constexpr int32_t SELECTOR_ROOT = 2;

// Bookkeeping of one data file image; the bytes themselves live in fixed buffers apart, so
// that resetting this record stays cheap.
struct DataFileImageState {
    char Name[32] = {};
    int32_t Open = 0;
    int32_t Length = 0;  // bytes in the image
    int32_t Samples = 0; // records of the file (including those spilled)
    int32_t Values = 0;  // N, S or the IRR count at the time the file was begun
    int32_t Angles = 0;  // BLB: scan angles A
    int32_t ChannelsRx1 = 0, ChannelsRx2 = 0;
    float Minimum[MAX_CHANNELS] = {};
    float Maximum[MAX_CHANNELS] = {};
    int32_t RecordsInImage = 0;
    int32_t Spilled = 0;        // LV0: LV0.TMP holds the first part of the file
    int32_t SpilledBytes = 0;   // LV0: bytes of LV0.TMP written and checked
    int32_t DroppedRecords = 0; // records that found the image full
};

struct DataFileState {
    uint8_t SensorByte = 0;
    char CurrentFileName[101] = {}; // base name of the current data files
    uint8_t HkdMask = 0;            // housekeeping record contents (HKD product code or the host)
    DataFileImageState Images[DATA_KIND_COUNT] = {};
    // The host's name table (names in a fixed table apart) and its directory selector.
    int32_t NameCount = 0;
    int32_t DirectorySelector = 0;
};

extern DataFileState DataFiles;

// Creates the data directory and its six subdirectories (existing ones stay).
void CreateDataDirectories();

// Base name of a file period starting at `start` in naming mode 0..13 (at most 8 characters).
void MakeBaseName(InstrumentTime start, int32_t mode, char* baseName);
// The completed name: `name` with "_index" before its extension when index is not 0.
void CompleteFileName(const char* name, int32_t index, char* completed, int32_t size);

// Stores a completed file in the main container of its kind (the kind comes from the name's
// extension) and, while free space is below DiskLimitOnClose, in the second one. For an LV0
// file that spilled, the content is LV0.TMP. 1 when the main container holds the file.
int32_t StoreDataFile(const char* fileName, const uint8_t* image, int32_t length);
// The per-second disk watch: measures the free space and, below DiskLimitPerSecond, replaces
// every main container by the second one.
void RotateContainers();
// Clears StoreData when files are to be begun with less than STORAGE_MINIMUM_KB free.
void ApplyStorageMinimum();
// Deletes all main and second containers, servicing the host after each file.
void DeleteAllData();

// Fill the host's name table for selector 0, 1 or 2.
void ListDataDirectory();
void ListInstallDirectory();
void ListRoot();
// Entry i of the name table, or nullptr outside it.
const char* ListedName(int32_t index);
// Size in bytes of a listed name ("M:" names from their file list, others in the selector's
// directory); 0 when it is not found.
int32_t StoredFileSize(const char* name);
// Where the bytes of an "M:" file lie: container path, offset and size. 1 when found.
int32_t LocateStoredFile(const char* name, char* containerPath, int32_t pathSize, int32_t* offset,
                         int32_t* size);
// Deletes the plain files among the chosen table entries ("M:" entries are skipped).
void DeleteListedFiles(const int32_t* indices, int32_t count);
