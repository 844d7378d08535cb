// Data file naming and storage in the data directory C:\QRV\QRVDATA\.
#pragma once

#include <cstdint>

struct DataFileState {
    uint8_t SensorByte = 0;
    char CurrentFileName[101] = {};
};

extern DataFileState DataFiles;

void CreateDataDirectories();
void RotateContainers();
void StoreOpenDataFiles();
