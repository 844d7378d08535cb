// The general scan: frames of scans, each scan a path of positions in elevation and azimuth,
// step-wise or continuous, with its records handed to the host at every position.
#include "core/main_loop.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/scan_cycle.h"
#include "measure/scan_loops.h"
#include "measure/scan_state.h"
#include <cmath>

namespace {

// Elevations above this mark a scan whose cycles all run with the noise diodes on.
constexpr float NOISE_ON_MARK = 1000.0f;
constexpr int32_t ZENITH_EVERY_PASS_MARK = -1000000;
constexpr float END_TOLERANCE = 0.1f;
constexpr float ZENITH_TOLERANCE = 0.05f;

// A noise-on scan's start elevation carries the mark as 1000 + E (1030 is 30 with the diodes
// on) or as 2000 + E: the nearer multiple of 1000 comes off, so both readings give E.
float StartElevation(int32_t s, bool* noiseOn) {
    float e = Mdf.ScanStartElevation[s];
    *noiseOn = e > NOISE_ON_MARK;
    if (*noiseOn) e -= e > 1500.0f ? 2000.0f : 1000.0f;
    return e;
}

bool ValidScan(int32_t s) {
    return s >= 0 && s < MDF_MAX_SCANS && s < Mdf.ScanCount;
}

// An axis moving by step toward stop: it is done when the step is 0 or when it passed stop by
// more than the tolerance; then it rests on stop.
bool StepAxis(float* value, float step, float stop) {
    *value += step;
    if (step == 0.0f || (step > 0.0f && *value - stop > END_TOLERANCE) ||
        (step < 0.0f && stop - *value > END_TOLERANCE)) {
        *value = stop;
        return true;
    }
    return false;
}

struct ScanPath {
    int32_t s = 0;
    bool noiseOn = false;
    float startE = 0, stopE = 0, dE = 0, dA = 0;
    float e = 0, a = 0;
    int32_t samples = 0; // the stored value after the zenith mark was taken off
    bool continuous = false, sweep = false, zenithEveryPass = false;
    InstrumentTime startTime = 0;
    int32_t positions = 0;
};

// The cycles at one position; 0 when the run ends.
int32_t MeasurePosition(const ScanPath& path, bool* gateOpen) {
    PointTo(path.a, path.e);
    const int32_t cycles = path.samples < 0 ? -path.samples : path.samples;
    for (int32_t i = 0; i < cycles; ++i) {
        if (!WaitForNewSecond()) return 0;
        if (*gateOpen) {
            CalibrationScheduler();
            if (path.continuous) *gateOpen = false;
            if (State.OperatingMode == MODE_STANDBY) return 0;
        }
        MeasureCycle(path.noiseOn, Mdf.ScanSamples[path.s] < 1 ? 1 : 0);
        RecordCycleProducts(RunControl.RecordMask);
        RunControl.NewRecordsMask = RunControl.HostPendingMask = RunControl.RecordMask;
        WaitForHost();
        if (State.OperatingMode == MODE_STANDBY) return 0;
    }
    return 1;
}

void FinishSweep(const ScanPath& path) {
    AzimuthSweepSummaryRecord& r = Scan.AzimuthSweepSummary;
    r.Elevation = path.startE;
    r.StartAzimuth = Mdf.ScanStartAzimuth[path.s];
    r.StopAzimuth = Mdf.ScanStopAzimuth[path.s];
    r.AzimuthStep = path.dA;
    r.MidTime = (path.startTime + State.CurrentTime) / 2;
    r.Positions = path.positions;
    Scan.AzimuthSweepActive = 0;
    RunControl.NewRecordsMask |= RECORD_AZIMUTH_SWEEP;
    RunControl.HostPendingMask |= RECORD_AZIMUTH_SWEEP;
    WaitForHost();
}

void FinishContinuousScan(const ScanPath& path) {
    ContinuousScanSummaryRecord& r = Scan.ContinuousScanSummary;
    r.StartElevation = path.startE;
    r.StopElevation = path.stopE;
    r.ElevationStep = path.dE;
    r.StartAzimuth = Mdf.ScanStartAzimuth[path.s];
    r.StopAzimuth = Mdf.ScanStopAzimuth[path.s];
    r.AzimuthStep = path.dA;
    r.ZenithEveryPass = path.zenithEveryPass ? 1 : 0;
    r.MidTime = (path.startTime + State.CurrentTime) / 2;
    r.Positions = path.positions;
    Scan.ContinuousScanActive = 0;
    RunControl.NewRecordsMask |= RECORD_CONTINUOUS_SCAN;
    RunControl.HostPendingMask |= RECORD_CONTINUOUS_SCAN;
    WaitForHost();
}

ScanPath PlanScan(int32_t s) {
    ScanPath p;
    p.s = s;
    p.startE = p.e = StartElevation(s, &p.noiseOn);
    p.stopE = Mdf.ScanStopElevation[s];
    const float stepE = std::fabs(Mdf.ScanElevationStep[s]);
    const float stepA = std::fabs(Mdf.ScanAzimuthStep[s]);
    p.dE = p.e > p.stopE ? -stepE : stepE;
    p.dA = Mdf.ScanStartAzimuth[s] > Mdf.ScanStopAzimuth[s] ? -stepA : stepA;
    p.a = std::trunc(Mdf.ScanStartAzimuth[s] * 10.0f) / 10.0f;
    if (Mdf.ScanSamples[s] < ZENITH_EVERY_PASS_MARK) {
        p.zenithEveryPass = true;
        Mdf.ScanSamples[s] -= ZENITH_EVERY_PASS_MARK; // later repetitions see the plain count
    }
    p.samples = Mdf.ScanSamples[s];
    p.startTime = State.CurrentTime;
    if (p.samples < 0) {
        p.continuous = true;
        Scan.ContinuousScanActive = 1;
    } else if (p.e == p.stopE && Mdf.ScanStartAzimuth[s] != Mdf.ScanStopAzimuth[s] &&
               (p.samples == 1 || p.samples == -1)) {
        p.sweep = true;
        Scan.AzimuthSweepActive = 1;
    }
    return p;
}

// One scan of a frame; 0 when the run ends.
int32_t RunScan(int32_t s, bool* gateOpen) {
    ScanPath p = PlanScan(s);
    const float stopA = Mdf.ScanStopAzimuth[s];
    bool elevationDone = false, azimuthDone = false, zenithSeen = false;
    float direction = 1.0f; // continuous scans sweep back and forth
    for (;;) {
        const bool atZenith = std::fabs(p.e - 90.0f) <= ZENITH_TOLERANCE;
        if (!(p.continuous && atZenith && zenithSeen && !p.zenithEveryPass)) {
            if (!MeasurePosition(p, gateOpen)) return 0;
            p.positions += 1;
            if (atZenith) zenithSeen = true;
        }
        if (!p.continuous) {
            if (!elevationDone) elevationDone = StepAxis(&p.e, p.dE, p.stopE);
            if (!azimuthDone) azimuthDone = StepAxis(&p.a, p.dA, stopA);
            if (elevationDone && azimuthDone) {
                if (p.sweep) FinishSweep(p);
                return State.OperatingMode != MODE_STANDBY;
            }
            continue;
        }
        const float farEnd = direction > 0.0f ? p.stopE : p.startE;
        if (!StepAxis(&p.e, direction * p.dE, farEnd)) continue;
        azimuthDone = StepAxis(&p.a, p.dA, stopA);
        direction = -direction;
        if (azimuthDone) {
            FinishContinuousScan(p);
            return State.OperatingMode != MODE_STANDBY;
        }
    }
}

// Waits in mode 15 for the next multiple of the synchronisation period; 0 when the run ends.
int32_t WaitForScanSync(int32_t firstScan) {
    if (ValidScan(firstScan)) {
        bool noiseOn = false;
        PointTo(Mdf.ScanStartAzimuth[firstScan], StartElevation(firstScan, &noiseOn));
    }
    const int32_t period = Mdf.ScanSyncPeriod;
    if (period <= 0) return 1;
    const InstrumentTime sync = period * (State.CurrentTime / period + 1);
    State.OperatingMode = MODE_WAIT_FOR_TRIGGER;
    while (State.CurrentTime < sync) {
        int32_t haltEnded = 0;
        HostPoll();
        if (State.HousekeepingEnabled) Tick();
        if (!HoldWhileHalted(&haltEnded)) return 0;
    }
    State.OperatingMode = MODE_RUNNING;
    return 1;
}

} // namespace

void PrepositionGeneralScan() {
    const int32_t s = Mdf.FrameCount > 0 ? Mdf.FrameStartScan[0] : 0;
    if (!ValidScan(s)) return;
    bool noiseOn = false;
    PointTo(Mdf.ScanStartAzimuth[s], StartElevation(s, &noiseOn));
}

void RunGeneralScan() {
    const int32_t frames = Mdf.FrameCount < MDF_MAX_FRAMES ? Mdf.FrameCount : MDF_MAX_FRAMES;
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t first = Mdf.FrameStartScan[f], last = Mdf.FrameStopScan[f];
        const int32_t d = last < first ? -1 : 1;
        for (int32_t r = 0; r < Mdf.FrameRepetitions[f]; ++r) {
            if (Mdf.ScanSyncEnabled && !WaitForScanSync(first)) return;
            bool gateOpen = true;
            RunControl.HostPendingMask = 0;
            // A frame naming scans beyond the definition's list ends where the list ends.
            for (int32_t s = first; d > 0 ? s <= last : s >= last; s += d) {
                if (!ValidScan(s)) break;
                if (!RunScan(s, &gateOpen)) return;
            }
            if (State.OperatingMode == MODE_STANDBY) return;
        }
    }
}
