// Data storage before the data files are written: the directory exists, nothing is stored.
#include "core/platform/platform.h"
#include "datafiles/storage.h"

DataFileState DataFiles;

void CreateDataDirectories() { MakeDirectory("C:\\QRV\\QRVDATA"); }
void RotateContainers() {}
void StoreOpenDataFiles() {}
