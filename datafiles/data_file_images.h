// Shared by the writers of the data files: the images' buffers and the LV0 spill.
#pragma once

#include "datafiles/image_bytes.h"
#include <cstdint>
#include <cstdio>

// A writer positioned at the end of the kind's image.
ImageWriter DataFileWriter(int32_t kind);
uint8_t* DataFileBytes(int32_t kind);
// Takes the record that now ends at newLength into the image's length and Samples.
void CountRecord(int32_t kind, int32_t newLength);

// The LV0 spill into C:\QRV\QRVDATA\LV0.TMP.
void BeginLv0Spill();
// Before a record is appended: spills the image when it holds LV0_RECORDS_IN_MEMORY records.
void SpillLv0IfFull();
// At completion of a spilled file: appends the waiting records and the total to LV0.TMP and
// opens it for reading; its length goes to *length. nullptr when it cannot be completed.
std::FILE* CompleteLv0Spill(int32_t* length);
