// RunMeasurement: the batch loop over the definition files, each definition from its start
// time or trigger to its end, and the end of the run, which deletes the batch.
#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"
#include "measure/scan_loops.h"
#include "measure/scan_state.h"
#include <cstring>

// measure_pending.cpp defines this object and RunMeasurement too, so a program can link only one
// of the two files.
RunControlState RunControl;

namespace {

constexpr const char* WAITING_FOR_TRIGGER = "Waiting for trigger..              ";

// Common end of a completed and of a stopped run. DeleteBatch also removes MEAS.PAR, so no
// progress is left to resume from.
void EndRun() {
    Scan.BlActive = 0;
    DeleteBatch();
    State.OperatingMode = MODE_STANDBY;
    RunControl.MdfStartCount = 0;
    // The next run's first definition is new to the host, whatever this run reported last.
    RunControl.ReportedDefinition = 0;
    ShowOperatingMode();
    for (int32_t& p : Mdf.Products)
        p = 0;
    HostPoll();
}

// 100 polls with 30 ms pauses keep the host served for at least 3 s.
void PollForAWhile() {
    for (int k = 0; k < 100; ++k) {
        HostPoll();
        DelayMs(30);
    }
}

// The boundary-layer selectors and integration time as the definition's products imply them.
void ApplyBoundaryLayerSettings() {
    int32_t* products = Mdf.Products;
    int32_t& blbTime = Mdf.IntegrationTimes[PRODUCT_BLB];
    // The time is cleared before the selector is derived, so a time stored for a switched-off BLB
    // is dropped and refilled below. With BLB 0, TPB 3, a temperature retrieval and a TPB time of
    // 60, the result is BLB 3 with time 60.
    if (products[PRODUCT_BLB] < PRODUCT_ON) blbTime = 0;
    if (products[PRODUCT_BLB] < PRODUCT_ON && products[PRODUCT_TPB] >= PRODUCT_ON)
        products[PRODUCT_BLB] = products[PRODUCT_TPB];
    if (products[PRODUCT_BLB] < PRODUCT_ON && products[PRODUCT_TPB] < PRODUCT_ON &&
        Mdf.BlHumidityRetrieval)
        products[PRODUCT_BLB] = PRODUCT_ON;
    if (blbTime == 0 && Mdf.BlTemperatureRetrieval) blbTime = Mdf.IntegrationTimes[PRODUCT_TPB];
    // Only a humidity retrieval without a temperature retrieval gets the fixed 100; with both, the
    // TPB time stands even if it is 0.
    if (blbTime == 0 && !Mdf.BlTemperatureRetrieval && Mdf.BlHumidityRetrieval) blbTime = 100;
}

// Drops the calibration schedule of the previous definition. The Last... times are left alone and
// carry over to the next definition.
void ResetDefinitionState() {
    Integration.Level0FlagsPending = 1;
    RunControl.NextSkyTip = RunControl.NextNoiseCal = RunControl.NextRelCal = 0;
    RunControl.RelCalScheduled = RunControl.NoiseCalScheduled = RunControl.SkyTipScheduled = 0;
    ClearScanState();
}

// Housekeeping counts with any nonzero selector, because that selector is itself a mask; the other
// products need exactly PRODUCT_ON. Housekeeping 1 and meteo 3 in a general scan, with the rest
// off, give 0x1008 in both masks.
void ComputeRecordMasks() {
    uint16_t mask = 0;
    if (Mdf.Products[PRODUCT_HKD] != 0) mask |= RECORD_HOUSEKEEPING;
    if (Mdf.Products[PRODUCT_MET] == PRODUCT_ON) mask |= RECORD_METEO;
    if (Mdf.Products[PRODUCT_IRR] == PRODUCT_ON) mask |= RECORD_INFRARED;
    if (Mdf.Products[PRODUCT_BRT] == PRODUCT_ON) mask |= RECORD_BRIGHTNESS;
    if (Mdf.ScanMode == SCAN_SATELLITE) mask |= RECORD_SATELLITE;
    RunControl.RecordMask = mask;
    RunControl.WaitMask = mask & (RECORD_HOUSEKEEPING | RECORD_METEO);
}

void StopOnKey() {
    if (KeyPressed()) State.OperatingMode = MODE_STANDBY;
}

// Waits in mode 15 until the start time; 0 when the run ends meanwhile.
int32_t WaitForTrigger() {
    State.OperatingMode = MODE_WAIT_FOR_TRIGGER;
    while (!RunControl.Started) {
        // This start does not depend on the clock; StartDefinition goes on to WaitForAstroObject.
        if (Mdf.ScanMode == SCAN_ASTRO && Mdf.AstroStartBySun) break;
        HostPoll();
        // The start time is tested only while housekeeping is enabled; the host and the keyboard
        // are served in every round.
        if (State.HousekeepingEnabled) {
            ShowText(40, 13, COLOR_LIGHT_BLUE, "%s", WAITING_FOR_TRIGGER);
            Tick();
            if (State.CurrentTime >= RunControl.StartTime) RunControl.Started = 1;
        }
        StopOnKey();
        if (State.OperatingMode == MODE_STANDBY) {
            ShowOperatingMode();
            return 0;
        }
    }
    return 1;
}

// Decodes and prepares definition i; 0 when the run has ended meanwhile.
int32_t StartDefinition(int32_t i) {
    Batch.CurrentMdfIndex = i;
    // Saved before the definition is decoded, so a restart from here on resumes at this
    // definition.
    WriteMeasurementParameters(Batch.BatchRepetitions, i, Batch.BatchRepetitionCount);
    LoadDefaultTmrCoefficients();
    // Indexes count from 0, file numbers from 1. Fields that the file leaves out keep their
    // earlier values, so defaults must be loaded before this call.
    DecodeMdf(i + 1);
    LoadCalibration();
    ReadGainFile();
    ReadTsysFile();
    if (Mdf.SkyTipAverager) LoadSkyTipAverager();
    ResetDefinitionState();
    ApplyBoundaryLayerSettings();
    if (Mdf.Products[PRODUCT_HKD] != 0) DataFiles.HkdMask = uint8_t(Mdf.Products[PRODUCT_HKD]);

    HostPoll();
    if (State.GpsPresent)
        CheckGps();
    else
        Mdf.UtcFlag = 0;
    State.CurrentTime = NowSeconds();
    HostPoll();

    // Must precede the wait: a Started left from the last definition would skip WaitForTrigger's
    // loop.
    RunControl.Started = RunControl.Stopped = 0;
    // Forces these scans to run against a stop time, with one set of files instead of file
    // periods.
    if (Mdf.ScanMode == SCAN_GENERAL || Mdf.ScanMode == SCAN_ASTRO) Mdf.TerminationMode = 0;
    ComputeStartTime();
    // No files are begun here in this mode; RunPerSecondWork begins them when its period index
    // changes, and it does not test StopTime.
    if (Mdf.TerminationMode != 0) {
        RunControl.Duration = -1;
        RunControl.StopTime = -1;
    } else {
        // Copies as many bytes as the destination holds, so CurrentFileName must not be larger
        // than Mdf.DataFileName. The NUL below ends a name that fills it.
        std::memcpy(DataFiles.CurrentFileName, Mdf.DataFileName, sizeof DataFiles.CurrentFileName);
        DataFiles.CurrentFileName[sizeof DataFiles.CurrentFileName - 1] = '\0';
        ApplyStorageMinimum();
        BeginDataFiles();
        ComputeStopTime();
    }
    // Without a file period, RunPerSecondWork uses the negated count as period index, so the
    // second definition's -2 differs from the first one's -1 and begins new files.
    RunControl.MdfStartCount += 1;
    RunControl.BlockMaskB = 0xFFFF;
    State.OperatingMode = MODE_RUNNING;
    ShowOperatingMode();

    PrepositionForScan();
    if (!WaitForTrigger()) return 0;
    if (Mdf.ScanMode == SCAN_ASTRO && Mdf.AstroStartBySun && !WaitForAstroObject()) return 0;

    // A halt given while waiting holds the measurement from its start.
    if (State.OperatingMode != MODE_HALTED) State.OperatingMode = MODE_RUNNING;
    ShowOperatingMode();
    // Cleared again because prepositioning and waiting came after ResetDefinitionState.
    ClearScanState();
    if (HwConfig.DickeSwitching) DiscardCycles(3);
    State.CurrentTime = NowSeconds();
    if (Mdf.ScanMode == SCAN_CONSTANT_ANGLE) PointConstantAngle();
    return 1;
}

void MeasureDefinition() {
    ComputeRecordMasks();
    RunControl.NewRecordsMask = 0;
    RunScanLoop();
}

// The files are finished first, then the host gets about 3 s with BlActive still as the scan left
// it and 3 s more after it is cleared.
void EndDefinition() {
    ClearScanState();
    FinishDataFiles(Batch.BatchRepetitionCount);
    PollForAWhile();
    Scan.BlActive = 0;
    PollForAWhile();
}

} // namespace

void DiscardCycles(int n) {
    float tb1[CHANNELS_PER_RECEIVER] = {};
    float tb2[CHANNELS_PER_RECEIVER] = {};
    for (int k = 0; k < n; ++k)
        IntegrateMeasurement(tb1, tb2, 0);
}

// Counts the definition files, then runs the whole list once per batch repetition. With
// BatchRepetitions at 0 nothing is measured, yet EndRun still deletes the batch.
void RunMeasurement() {
    RunControl.MdfStartCount = 0;
    if (State.RadiometerType == 12) MoveElevationAndIrr(0.0f, 0);
    HostPoll();
    State.CurrentTime = NowSeconds();
    // Returns without EndRun, so the name list and MEAS.PAR stay on disk.
    if (!MdfExists(1)) {
        State.OperatingMode = MODE_STANDBY;
        ShowOperatingMode();
        return;
    }
    RunControl.MdfCount = 0;
    while (MdfExists(RunControl.MdfCount + 1)) {
        RunControl.MdfCount += 1;
        HostPoll();
    }
    RunControl.FilePeriodIndex = 0;
    RunControl.LastNoiseCal = 0;
    RunControl.LastRelCal = 0;
    HostPoll();
    Batch.BatchRepetitionCount = 0;

    while (Batch.BatchRepetitionCount < Batch.BatchRepetitions && RunControl.MdfCount > 0) {
        for (int32_t i = 0; i < RunControl.MdfCount; ++i) {
            // A stop during a scan is noticed here, after EndDefinition has finished that
            // definition's files.
            if (State.OperatingMode == MODE_STANDBY) {
                EndRun();
                return;
            }
            SetStatusBits(STATUS_RESUMED, 0);
            if (State.ResumePending) {
                // Also restores the repetition counters that the outer loop tests: index 2 with
                // count 1 of 3 continues at the third definition of the second pass.
                ReadMeasurementParameters();
                SetStatusBits(STATUS_RESUMED, 1);
                State.ResumePending = 0;
                State.ResumeFlagSeconds = 1000;
                // A progress file that names no definition of this batch starts it anew.
                i = Batch.CurrentMdfIndex >= 0 && Batch.CurrentMdfIndex < RunControl.MdfCount
                        ? Batch.CurrentMdfIndex
                        : 0;
            }
            if (!StartDefinition(i)) {
                EndRun();
                return;
            }
            MeasureDefinition();
            EndDefinition();
        }
        // Written once per full pass, while StartDefinition reads both files again for each
        // definition.
        WriteGainFile();
        WriteTsysFile();
        Batch.BatchRepetitionCount += 1;
    }
    EndRun();
}
