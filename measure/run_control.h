// The measurement run and the slave loop: the batch and definition loops, start and stop times,
// file periods, the interleaved calibrations and the hand-over of records to the host.
#pragma once

#include "core/state.h"
#include <cstdint>

// Bits of NewRecordsMask, HostPendingMask, RecordMask and WaitMask: the kinds of data block.
constexpr uint16_t RECORD_HOUSEKEEPING = 0x0008;
constexpr uint16_t RECORD_SATELLITE = 0x0010;
constexpr uint16_t RECORD_BRIGHTNESS = 0x0020;
constexpr uint16_t RECORD_INFRARED = 0x0040;
constexpr uint16_t RECORD_BOUNDARY_LAYER = 0x0800;
constexpr uint16_t RECORD_METEO = 0x1000;
constexpr uint16_t RECORD_CONTINUOUS_SCAN = 0x2000;
constexpr uint16_t RECORD_AZIMUTH_SWEEP = 0x4000;
constexpr uint16_t RECORD_DETECTOR_VOLTAGES = 0x8000;

// The shortest run that a stop time can give, s.
constexpr int32_t MINIMUM_RUN_SECONDS = 100;

struct RunControlState {
    int32_t SkyTipBand1Enabled = 0;
    int32_t SkyTipBand2Enabled = 0;
    // 1 while a tracking run waits for the host's trigger; the host clears it.
    int32_t TriggerWait = 0;

    int32_t MdfCount = 0;      // definition files 1..n without a gap
    int32_t MdfStartCount = 0; // definitions started since the run began
    InstrumentTime StartTime = 0;
    InstrumentTime StopTime = 0;
    int32_t Duration = 0;
    int32_t Started = 0;
    int32_t Stopped = 0;
    int32_t FilePeriodIndex = 0;

    InstrumentTime NextRelCal = 0, NextNoiseCal = 0, NextSkyTip = 0;
    int32_t RelCalScheduled = 0, NoiseCalScheduled = 0, SkyTipScheduled = 0;
    InstrumentTime LastRelCal = 0, LastNoiseCal = 0, LastSkyTip = 0;
    int32_t RelCalDone = 0, NoiseCalDone = 0, SkyTipDone = 0;
    int32_t ForceRelCal = 0, ForceNoiseCal = 0, ForceSkyTip = 0;

    uint16_t NewRecordsMask = 0;
    uint16_t HostPendingMask = 0;
    uint16_t RecordMask = 0;
    uint16_t WaitMask = 0;
    // Set to 0xFFFF by a full poll; A also at each file period's start, B at each definition's.
    uint16_t BlockMaskA = 0;
    uint16_t BlockMaskB = 0;
    // MdfStartCount when the host last received the definition summary.
    int32_t ReportedDefinition = 0;

    // Data file kinds begun and not yet finished, one bit per kind.
    uint32_t OpenFileKinds = 0;

    // The brightness temperatures of the latest cycle, by receiver and channel.
    float Tb1[CHANNELS_PER_RECEIVER] = {};
    float Tb2[CHANNELS_PER_RECEIVER] = {};
};

extern RunControlState RunControl;

void RunMeasurement();
void RunSlave();
void CalibrationScheduler();
void RecordCycleProducts(uint16_t mask);
void WaitForHost();
void BeginDataFiles();
void FinishDataFiles(int32_t index);

// The once-per-second work of the scan loops: stop by time and file periods. 1 when this
// definition's stop time has been reached.
int32_t RunPerSecondWork();
// The halt and stop rules of every loop: spins while halted; 0 when the run is to end (host
// stop or a key on the local keyboard), else 1. `haltEnded` tells whether a halt was left.
int32_t HoldWhileHalted(int32_t* haltEnded);
// The measurement start time the host sees (V3, poll): the next start on the fixed time grid
// of a synchronised scan, else StartTime.
InstrumentTime ReportedStartTime();
// Start and stop times of the decoded definition as of CurrentTime (steps 9 to 11 of a
// definition's start, without the data files).
void ComputeStartTime();
void ComputeStopTime();
// The time a repeat mode moves a start or stop time to.
InstrumentTime MoveByRepeatMode(InstrumentTime t, int32_t repeatMode, InstrumentTime now);
// Single records outside a full cycle (the slave loop, the waits of satellite tracking).
void RecordHousekeepingOnly();
void RecordMeteoOnly();
void RecordInfraredOnly();
// The data file names of a file period that begins at periodStart.
void NameDataFilesForPeriod(InstrumentTime periodStart);
// n integration cycles whose results are thrown away (after a halt with Dicke switching).
void DiscardCycles(int n);
