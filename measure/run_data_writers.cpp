// The measurement run's records go to the data file writers: each kind of the run maps to its
// data file kind, and the period's base name comes from the naming mode.
#include "measure/run_data_writers.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"

namespace {

int32_t DataKind(RunFileKind kind) {
    switch (kind) {
    case RUN_FILE_LV0:
        return DATA_KIND_LV0;
    case RUN_FILE_HKD:
        return DATA_KIND_HKD;
    case RUN_FILE_MET:
        return DATA_KIND_MET;
    case RUN_FILE_IRT:
        return DATA_KIND_IRT;
    case RUN_FILE_BLB:
        return DATA_KIND_BLB;
    case RUN_FILE_BRT:
        return DATA_KIND_BRT;
    default:
        return -1;
    }
}

} // namespace

void BeginRunFile(RunFileKind kind) {
    BeginDataFile(DataKind(kind));
}

void FinishRunFile(RunFileKind kind, int32_t index) {
    FinishDataFile(DataKind(kind), index);
}

void AppendRunHousekeeping(const HousekeepingRecord& record) {
    AppendHkdRecord(record.Time);
}

void AppendRunMeteo(const MeteoRecord& r) {
    const float values[5] = {r.Pressure, r.AirTemperature, r.Humidity, r.WindSpeed,
                             r.WindDirection};
    AppendMetRecord(values, r.Time, r.Rain);
}

// The file takes as many readings as its header announced when it was begun.
void AppendRunInfrared(const InfraredRecord& r) {
    float values[3] = {r.Temperatures[0], r.Temperatures[1], 0.0f};
    const int32_t count = DataFiles.Images[DATA_KIND_IRT].Values;
    values[count >= 0 && count <= 2 ? count : 2] = r.Angle;
    AppendIrtRecord(values, r.Time, r.Rain);
}

void AppendRunBrightness(const float* tb, const BrightnessRecord& r) {
    float values[MAX_CHANNELS + 1] = {};
    int32_t m = State.ChannelCountRx1 + State.ChannelCountRx2;
    if (m < 0) m = 0;
    if (m > MAX_CHANNELS) m = MAX_CHANNELS;
    for (int32_t c = 0; c < m; ++c)
        values[c] = tb[c];
    values[m] = r.Angle;
    AppendBrtRecord(values, r.Time, r.Rain);
}

void NameRunFiles(InstrumentTime periodStart, int32_t fileNameMode) {
    MakeBaseName(periodStart, fileNameMode, DataFiles.CurrentFileName);
}
