/*
 * Builds the reply to a host poll by appending fields at one running position, which every helper
 * advances. Reporting also changes state: pending events and record bits are cleared once written,
 * and a waiting track phase moves on. A pending positioner acknowledgement or, in an incremental
 * poll, antenna motion ends the message early and leaves the later parts' state for another poll.
 * The definition summary, calibration events, block masks and file period go out only when
 * State.Hierarchy is 0.
 */
#include "hostlink/poll_message.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "hostlink/housekeeping_report.h"
#include "hostlink/motion_report.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/scan_state.h"
#include <cstring>

namespace {

// The poll itself drives the tracking phases: reporting a wait for the period ends in
// TRACK_FINISHED, reporting a wait for the host in TRACK_RUNNING. Calling this twice for one
// message would report two different phases.
void PutTrackPhase(uint8_t* out, int32_t* p) {
    PutUint8(out, p, Scan.TrackPhase);
    if (Scan.TrackPhase == TRACK_WAITING_FOR_PERIOD) {
        PutInt32(out, p, Scan.NextTrackTime);
        Scan.TrackPhase = TRACK_FINISHED;
    } else if (Scan.TrackPhase == TRACK_WAITING_FOR_HOST) {
        PutUint8(out, p, RunControl.TriggerWait);
        if (RunControl.TriggerWait == 0) {
            // The limited count sizes three successive arrays, not records per satellite: 3
            // satellites give 1 + 3 + 6 + 6 bytes, then the TrackActive byte.
            const int32_t n = Gps.SatelliteCount < 0                ? 0
                              : Gps.SatelliteCount > MAX_SATELLITES ? MAX_SATELLITES
                                                                    : Gps.SatelliteCount;
            PutUint8(out, p, n);
            for (int32_t i = 0; i < n; ++i)
                PutUint8(out, p, Gps.SatellitePrn[i]);
            for (int32_t i = 0; i < n; ++i)
                PutScaled(out, p, Gps.SatelliteElevation[i], 50);
            for (int32_t i = 0; i < n; ++i)
                PutScaled(out, p, Gps.SatelliteAzimuth[i], 50);
            PutUint8(out, p, Scan.TrackActive);
        }
        Scan.TrackPhase = TRACK_RUNNING;
    }
}

void PutActivityFlags(uint8_t* out, int32_t* p) {
    const int32_t result = CalActivity.SkyTipResult;
    // The parts are added, not ORed, so the activity fields are expected to be 0 or 1. Noise
    // calibration active, result 1 and BlActive 1 give 2 + 4 + 64 = 70.
    const int32_t flags = CalActivity.RelativeCalibrationActive +
                          2 * CalActivity.NoiseCalibrationActive + ((4 * result) & 0xFF) +
                          ((result >> 4) & 0xFF) + 64 * Scan.BlActive;
    PutUint8(out, p, flags);
    // A result of 1 stays and is reported again in later polls; other values are reported once.
    if (result != 1) CalActivity.SkyTipResult = 0;
}

void PutCalibrationEvents(uint8_t* out, int32_t* p) {
    RunControlState& r = RunControl;
    // The bits tell the reader which pairs of times follow: 5 means the relative calibration pair,
    // then the sky tip pair.
    PutUint8(out, p, (r.RelCalDone ? 1 : 0) | (r.NoiseCalDone ? 2 : 0) | (r.SkyTipDone ? 4 : 0));
    if (r.RelCalDone) {
        PutInt32(out, p, r.LastRelCal);
        PutInt32(out, p, r.NextRelCal);
    }
    if (r.NoiseCalDone) {
        PutInt32(out, p, r.LastNoiseCal);
        PutInt32(out, p, r.NextNoiseCal);
    }
    if (r.SkyTipDone) {
        PutInt32(out, p, r.LastSkyTip);
        PutInt32(out, p, r.NextSkyTip);
    }
    r.RelCalDone = r.NoiseCalDone = r.SkyTipDone = 0;
    PutInt32(out, p, ReportedStartTime());
}

// The current period's start, the measurement's start and the next period's start; without
// file periods the definition is one period that ends at its stop time.
void PutFilePeriod(uint8_t* out, int32_t* p) {
    // A period's start is a multiple of FilePeriod, not an offset from StartTime: index 2 with a
    // period of 3600 gives 7200, and 10800 as the next start.
    const bool periods = Mdf.TerminationMode != 0 && Mdf.FilePeriod > 0;
    const InstrumentTime start = periods ? RunControl.FilePeriodIndex * Mdf.FilePeriod : 0;
    PutInt32(out, p, start);
    PutInt32(out, p, RunControl.StartTime);
    PutInt32(out, p, periods ? start + Mdf.FilePeriod : RunControl.StopTime);
    const int32_t n =
        int32_t(strnlen(DataFiles.CurrentFileName, sizeof DataFiles.CurrentFileName - 1));
    PutBytes(out, p, DataFiles.CurrentFileName, n);
    PutUint8(out, p, 0);
}

} // namespace

int32_t PutPollMessage(uint8_t* out, int full) {
    const bool master = State.Hierarchy == 0;
    int32_t p = 0;
    if (master) {
        PutUint8(out, &p, Positioner.AckWait);
        // An acknowledgement takes the whole message, five bytes. Returning before PutTrackPhase
        // keeps the track phase from advancing unreported.
        if (Positioner.AckWait) {
            PutScaled(out, &p, Positioner.RequestedElevation, 50);
            PutScaled(out, &p, Positioner.RequestedAzimuth, 50);
            Positioner.AckWait = 0;
            return p;
        }
    }
    PutMotionReport(out, &p);
    PutTrackPhase(out, &p);
    // While the antenna moves, an incremental poll stops here; calibration events and record bits
    // stay set. A full poll carries on.
    if (!full && Positioner.MotionFlags != 0) return p;

    PutInt32(out, &p, State.CurrentTime);
    if (master) {
        const int32_t count = RunControl.MdfStartCount;
        // Before the first start even a full poll sends 0 here. With count 3 and 2 last reported,
        // the summary goes out once and the next incremental poll sends 0.
        const int changed = count > 0 && (full || count != RunControl.ReportedDefinition);
        PutUint8(out, &p, changed);
        if (changed) {
            PutDefinitionSummary(out, &p);
            RunControl.ReportedDefinition = count;
        }
    }
    PutHousekeepingReport(out, &p, 1);
    PutScaled(out, &p,
              Radiometer.SecondMirrorAxis ? Positioner.CurrentExtAngle
                                          : Positioner.CurrentElevation,
              100);
    PutScaled(out, &p, Positioner.CurrentIrrAngle, 100);
    PutScaled(out, &p, Azimuth.CurrentAzimuth, 50);
    PutActivityFlags(out, &p);
    if (master) PutCalibrationEvents(out, &p);
    PutUint8(out, &p, State.OperatingMode);

    // Bits from the integration join those already waiting, and the copy in mask decides both the
    // announced mask and the blocks written.
    RunControl.NewRecordsMask |= Integration.NewDataBits;
    Integration.NewDataBits = 0;
    const uint16_t mask = RunControl.NewRecordsMask;
    PutInt16(out, &p, mask);
    if (mask != 0) {
        if (master) {
            PutInt16(out, &p, RunControl.BlockMaskB);
            PutInt16(out, &p, RunControl.BlockMaskA);
            if (RunControl.BlockMaskA == 0xFFFF) PutFilePeriod(out, &p);
        }
        PutDataBlocks(out, &p, mask, master);
    }
    // Cleared only at the end, so the early returns above lose no record bits.
    RunControl.NewRecordsMask = 0;
    return p;
}
