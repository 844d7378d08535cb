// Data file naming and storage in the data directory C:\QRV\QRVDATA\.
#pragma once

#include <cstdint>

struct DataFileState {
    uint8_t SensorByte = 0;
    char CurrentFileName[101] = {};
    uint8_t HkdMask = 0; // housekeeping record contents (HKD product code or the host)
};

extern DataFileState DataFiles;

void CreateDataDirectories();
void RotateContainers();
void StoreOpenDataFiles();
// Deletes all main and second containers; polls the host after each deletion.
void DeleteAllData();
// Deletes the plain files among the chosen entries (indices) of the host's name table.
void DeleteListedFiles(const int32_t* indices, int32_t count);
