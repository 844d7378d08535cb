// Measurement definition files "C:\QRV\MDF<n>", the batch list F_NAMES.MDF and the progress
// file MEAS.PAR, with the batch bookkeeping they fill.
#pragma once

#include <cstdint>

constexpr int MDF_MAX_NAMES = 100;
constexpr int MDF_NAME_BYTES = 100; // per name in F_NAMES.MDF, NUL included
constexpr int MDF_BATCH_NAME_BYTES = 256;

struct BatchState {
    int32_t MdfCount = 0;
    char MdfNames[MDF_MAX_NAMES][MDF_NAME_BYTES] = {};
    int32_t BatchRepetitions = 0;
    int32_t CurrentMdfIndex = -1; // -1 while no batch runs
    int32_t BatchRepetitionCount = 0;
    // The batch file name of the latest upload ("No Batch (single MDF)" for a single one).
    char BatchFileName[MDF_BATCH_NAME_BYTES] = {};
};

extern BatchState Batch;

// "C:\QRV\MDF<n>" into path (at least 32 bytes).
void MdfPath(int n, char* path);
int32_t MdfExists(int n);
// Deletes definition file n: 1 when it existed, 0 otherwise.
int32_t DeleteMdf(int n);
// Deletes the definition files 1, 2, ... up to the first that is missing.
void DeleteAllMdfs();

// F_NAMES.MDF into MdfCount and MdfNames; a missing file gives MdfCount 0, CurrentMdfIndex -1.
void ReadMdfNames();
// F_NAMES.MDF from MdfCount and MdfNames; 1 when written in full.
int32_t WriteMdfNames();

// MEAS.PAR: BatchRepetitions, CurrentMdfIndex, BatchRepetitionCount, Hierarchy, SlavePresent.
// 1 when read; a missing (or short) file gives 0 and the idle values.
int32_t ReadMeasurementParameters();
void WriteMeasurementParameters(int32_t repetitions, int32_t index, int32_t count);

// Deletes the definition files, F_NAMES.MDF and MEAS.PAR and empties the batch (running
// index -1).
void DeleteBatch();
