// Program-wide state shared by several subsystems. Each field is owned by one subsystem, which
// writes it; any subsystem may read it. One thread: nothing is locked.
#pragma once

#include <cstdint>

using InstrumentTime = int32_t; // seconds since 2001-01-01 00:00:00

constexpr float PROGRAM_VERSION = 8.30f;
constexpr int32_t PROGRAM_BUILD = 13;
constexpr int MAX_CHANNELS = 14; // slots 0..6 receiver 1, 7..13 receiver 2
constexpr int CHANNELS_PER_RECEIVER = 7;

// Operating modes.
constexpr int32_t MODE_STANDBY = 0;
constexpr int32_t MODE_RUNNING = 1;
constexpr int32_t MODE_CALIBRATING = 2;
constexpr int32_t MODE_HALTED = 3;
constexpr int32_t MODE_ABSOLUTE_CALIBRATION = 4;
constexpr int32_t MODE_MEASUREMENT_REQUESTED = 10;
constexpr int32_t MODE_WAIT_FOR_OBJECT = 14;
constexpr int32_t MODE_WAIT_FOR_TRIGGER = 15;

// Status word bits.
constexpr uint32_t STATUS_RAIN = 1u << 16;
constexpr uint32_t STATUS_HEATER = 1u << 17;
constexpr uint32_t STATUS_BOUNDARY_LAYER = 1u << 18;
constexpr uint32_t STATUS_SKY_TIPPING = 1u << 19;
constexpr uint32_t STATUS_RELATIVE_CAL = 1u << 20;
constexpr uint32_t STATUS_NOISE_CAL = 1u << 21;
constexpr uint32_t STATUS_NOISE_DIODE_RX1 = 1u << 22;
constexpr uint32_t STATUS_NOISE_DIODE_RX2 = 1u << 23;
constexpr uint32_t STATUS_RX1_STABLE = 1u << 24;
constexpr uint32_t STATUS_RX1_UNSTABLE = 1u << 25;
constexpr uint32_t STATUS_RX2_STABLE = 1u << 26;
constexpr uint32_t STATUS_RX2_UNSTABLE = 1u << 27;
constexpr uint32_t STATUS_RESUMED = 1u << 28;
constexpr uint32_t STATUS_TARGET_SENSOR_FAULT = 1u << 29;
constexpr uint32_t STATUS_NOISE_ON_CYCLE = 1u << 30;
// Bits 7, 15 and 31 are never set.
constexpr uint32_t STATUS_NEVER_SET = (1u << 7) | (1u << 15) | (1u << 31);

struct InstrumentState {
    // Channel layout.
    int32_t ChannelCountRx1 = 0; // N1
    int32_t ChannelCountRx2 = 0; // N2
    float Receiver1Frequencies[CHANNELS_PER_RECEIVER] = {};
    float Receiver2Frequencies[CHANNELS_PER_RECEIVER] = {};
    float SortedFrequencies[MAX_CHANNELS] = {};
    int32_t SortedChannelIndex[MAX_CHANNELS] = {};
    int32_t DistinctChannelCount = 0;

    // Identity.
    int32_t RadiometerType = -1;
    char RadiometerTypeName[32] = {};
    char RadiometerName[200] = {};

    // Start-up probe results.
    int32_t ClockResponding = 0;
    int32_t TwoWireMode = 0;
    int32_t HostBaudRate = 115200;
    int32_t WeatherStationPresent = 0;
    int32_t AzimuthPresent = 0;
    int32_t GpsPresent = 0;
    int32_t ElevationOk = 0;
    int32_t ExtAxisOk = 0;
    int32_t IrrOk = 0;
    int32_t IrrInstalled = 0;
    int32_t IrrCount = 0;
    float IrrWavelengths[2] = {};
    int32_t CalibrationFileStatus = 0;
    int32_t SensorCalibrationFound = 0;
    int32_t LinkTimeoutCount = 0;
    int32_t DiskLimitOnClose = 0;
    int32_t DiskLimitPerSecond = 0;

    // Operating mode and status.
    int32_t OperatingMode = MODE_STANDBY;
    uint32_t StatusWord = 0;

    // Per-second housekeeping state (the tick).
    InstrumentTime CurrentTime = 0;
    InstrumentTime LastTickTime = 0;
    int32_t NewSecond = 0;
    int32_t TickCount = 0;
    int32_t RainFlag = 0;
    int32_t RainHoldOff = 0;
    int32_t BlowerCounter = 0;
    int32_t GpsResyncCounter = 0;
    int32_t ResumeFlagSeconds = 0;

    // Flags shared between the host link and the run control.
    int32_t HousekeepingEnabled = 1;
    int32_t Hierarchy = 0;
    int32_t SlavePresent = 0;
    int32_t RecoveryActive = 0;
    int32_t LoggingEnabled = 0;
    int32_t ResumePending = 0;
    int32_t FreeDiskSpace = 0;

    // Standby exercise of the detectors; a host command can switch it off.
    int32_t StandbySwitching = 1;
    // Reads of the clock status register per millisecond (CalibrateDelay).
    int32_t DelayReadsPerMs = 0;
};

extern InstrumentState State;

void SetStatusBits(uint32_t mask, int on);

// Puts every subsystem's state back to its power-up values.
void ResetProgramState();
