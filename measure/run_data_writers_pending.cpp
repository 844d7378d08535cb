// The run's data files before their writers exist: nothing is stored, and the console says so
// once per file begun.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "measure/run_data_writers.h"

void BeginRunFile(RunFileKind) {
    ShowText(40, 13, COLOR_LIGHT_RED, "Data files not stored (no writer)  ");
}
void FinishRunFile(RunFileKind, int32_t) {}
void AppendRunHousekeeping(const HousekeepingRecord&) {}
void AppendRunMeteo(const MeteoRecord&) {}
void AppendRunInfrared(const InfraredRecord&) {}
void AppendRunBrightness(const float*, const BrightnessRecord&) {}
void NameRunFiles(InstrumentTime, int32_t) {}
