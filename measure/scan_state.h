// State of the scan and tracking loops that the host's data poll reports.
#pragma once

#include "core/state.h"
#include <cstdint>

// TrackPhase values.
constexpr int32_t TRACK_IDLE = 0;
constexpr int32_t TRACK_RUNNING = 1;
constexpr int32_t TRACK_FINISHED = 2;
constexpr int32_t TRACK_WAITING_FOR_PERIOD = 4;
constexpr int32_t TRACK_WAITING_FOR_HOST = 10;

struct ContinuousScanSummaryRecord {
    float StartElevation = 0.0f, StopElevation = 0.0f, ElevationStep = 0.0f;
    float StartAzimuth = 0.0f, StopAzimuth = 0.0f, AzimuthStep = 0.0f;
    int32_t ZenithEveryPass = 0;
    InstrumentTime MidTime = 0;
    int32_t Positions = 0;
};

struct AzimuthSweepSummaryRecord {
    float Elevation = 0.0f, StartAzimuth = 0.0f, StopAzimuth = 0.0f, AzimuthStep = 0.0f;
    InstrumentTime MidTime = 0;
    int32_t Positions = 0;
};

struct ScanState {
    int32_t TrackActive = 0;
    int32_t TrackCount = 0;
    int32_t TrackIndex = 0;
    int32_t TrackPhase = TRACK_IDLE;
    uint8_t TrackSource = 0; // 'G' list from the GPS receiver, 'R' released by the trigger
    InstrumentTime NextTrackTime = 0;
    // The satellite last pointed at.
    int32_t TrackedSatellite = 0;
    float TrackedElevation = 0.0f;
    float TrackedAzimuth = 0.0f;
    int32_t ContinuousScanActive = 0;
    int32_t AzimuthSweepActive = 0;
    ContinuousScanSummaryRecord ContinuousScanSummary;
    AzimuthSweepSummaryRecord AzimuthSweepSummary;
    // 1 while a boundary-layer scan runs.
    int32_t BlActive = 0;
    // Tracking periods begun in this definition.
    int32_t TrackPasses = 0;
};

extern ScanState Scan;

// Clears the satellite tracking state and the scan flags (start of each definition).
void ClearScanState();
