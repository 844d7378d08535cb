// What the measurement run needs of the data file writers: begin and finish a file of a kind,
// append a record, and name the files of a file period.
#pragma once

#include "measure/run_records.h"
#include <cstdint>

enum RunFileKind {
    RUN_FILE_LV0,
    RUN_FILE_HKD,
    RUN_FILE_MET,
    RUN_FILE_IRT,
    RUN_FILE_BLB,
    RUN_FILE_BRT,
    RUN_FILE_KINDS
};

void BeginRunFile(RunFileKind kind);
void FinishRunFile(RunFileKind kind, int32_t index);
void AppendRunHousekeeping(const HousekeepingRecord& record);
void AppendRunMeteo(const MeteoRecord& record);
void AppendRunInfrared(const InfraredRecord& record);
// `tb` by channel in compact order (receiver 1's channels, then receiver 2's).
void AppendRunBrightness(const float* tb, const BrightnessRecord& record);
// The base name of the data files of the period that starts at `periodStart`.
void NameRunFiles(InstrumentTime periodStart, int32_t fileNameMode);
