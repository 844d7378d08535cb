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
