// The data files of a definition: begun at its start or at each file period, finished at the
// period's or the definition's end.
#include "core/platform/platform.h"
#include "datafiles/storage.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/run_data_writers.h"
#include <cstring>

namespace {

bool Selected(RunFileKind kind) {
    switch (kind) {
    case RUN_FILE_HKD:
        return Mdf.Products[PRODUCT_HKD] != 0;
    case RUN_FILE_MET:
        return Mdf.Products[PRODUCT_MET] == PRODUCT_ON;
    case RUN_FILE_IRT:
        return Mdf.Products[PRODUCT_IRR] == PRODUCT_ON;
    case RUN_FILE_BLB:
        return Mdf.Products[PRODUCT_BLB] >= PRODUCT_ON;
    case RUN_FILE_BRT:
        return Mdf.Products[PRODUCT_BRT] == PRODUCT_ON;
    case RUN_FILE_LV0:
        return Mdf.DetectorVoltageRecording != 0;
    default:
        return false;
    }
}

constexpr RunFileKind ORDER[] = {RUN_FILE_HKD, RUN_FILE_MET, RUN_FILE_IRT,
                                 RUN_FILE_BLB, RUN_FILE_BRT, RUN_FILE_LV0};

} // namespace

void BeginDataFiles() {
    // The host learns the new file period with the next block it receives.
    RunControl.BlockMaskA = 0xFFFF;
    if (!Mdf.StoreData) return;
    for (RunFileKind kind : ORDER) {
        if (!Selected(kind)) continue;
        BeginRunFile(kind);
        RunControl.OpenFileKinds |= 1u << kind;
        HostPoll();
    }
}

// Every file begun is finished, even when StoreData was switched off since (by the disk check
// or the host): its records are kept.
void FinishDataFiles(int32_t index) {
    for (RunFileKind kind : ORDER) {
        if (!(RunControl.OpenFileKinds & (1u << kind))) continue;
        FinishRunFile(kind, index);
        RunControl.OpenFileKinds &= ~(1u << kind);
        HostPoll();
    }
}

void NameDataFilesForPeriod(InstrumentTime periodStart) {
    NameRunFiles(periodStart, Mdf.FileNameMode);
}

int32_t RunPerSecondWork() {
    if (Mdf.TerminationMode == 0 && State.CurrentTime >= RunControl.StopTime)
        RunControl.Stopped = 1;
    if (Mdf.TerminationMode != 0) {
        // Without a period length the definition's files form one period of their own.
        const int32_t k =
            Mdf.FilePeriod > 0 ? State.CurrentTime / Mdf.FilePeriod : -RunControl.MdfStartCount;
        if (k != RunControl.FilePeriodIndex) {
            RunControl.FilePeriodIndex = k;
            FinishDataFiles(0);
            if (Mdf.FilePeriod > 0)
                NameDataFilesForPeriod(k * Mdf.FilePeriod);
            else
                NameDataFilesForPeriod(State.CurrentTime);
            ApplyStorageMinimum();
            BeginDataFiles();
        }
    }
    return RunControl.Stopped;
}
