/*
 * Interleaves boundary-layer elevation scans with a constant-angle measurement. BoundaryLayerStep
 * decides in each cycle whether a scan is due and fits the matrix, and BoundaryLayerScan then
 * steps the mirror through the definition's angles, averages the samples per angle and hands one
 * or two matrices to the data file and the host. The scan keeps the once-a-second work and the
 * housekeeping, meteo and infrared records going itself while it integrates. Matrices are held in
 * compact channel order and sorted just for the host's record.
 */
#include "acq/board.h"
#include "acq/integration.h"
#include "calib/calibration_procedures.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/data_files.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "measure/boundary_layer.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "measure/run_records.h"
#include "measure/scan_loops.h"
#include "measure/scan_state.h"

BoundaryLayerState BoundaryLayer;

namespace {

// Passed as the azimuth in every PointTo of the scan, which sets elevations only.
constexpr float KEEP_AZIMUTH = -100.0f;
// Size of the per-receiver sums. It must be at least CHANNELS_PER_RECEIVER, because ChannelsOf is
// the only bound on the index into them.
constexpr int SUM_CHANNELS = 10;

int32_t ChannelsOf(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

int32_t DistinctChannels() {
    const int32_t n = State.DistinctChannelCount;
    return n < 0 ? 0 : n > MAX_CHANNELS ? MAX_CHANNELS : n;
}

// The once-a-second work of the tick, done inline while the scan integrates.
void SecondsWorkInline() {
    // LastTickTime keeps the raw clock, so the comparison works whatever local shift is added to
    // CurrentTime below. Several samples within one second do this work once.
    const InstrumentTime now = NowSeconds();
    if (now == State.LastTickTime) return;
    State.TickCount += 1;
    State.LastTickTime = now;
    if (State.RainHoldOff > 0) State.RainHoldOff -= 1;
    State.BlowerCounter += 1;
    State.CurrentTime = now;
    if (State.BlowerCounter > 9) DecideBlowerHeater();
    State.GpsResyncCounter += 1;
    if (Mdf.UtcFlag == 0) State.CurrentTime += Mdf.LocalTimeShift;
    RunPerSecondWork();
}

int32_t SampleRain() {
    const int32_t rain = Radiometer.HasInternalTarget ? 0 : ReadRainFlag();
    SetStatusBits(STATUS_RAIN, rain);
    // Each rainy sample restarts the hold-off at 900, and SecondsWorkInline counts it down by one
    // a second, so it runs out 15 minutes after the last rain seen.
    if (rain) State.RainHoldOff = 900;
    return rain;
}

void RecordSample(uint16_t mask) {
    if (Mdf.Products[PRODUCT_HKD] != 0) RecordHousekeepingOnly();
    if (Mdf.Products[PRODUCT_MET] == PRODUCT_ON) RecordMeteoOnly();
    if (Mdf.Products[PRODUCT_IRR] == PRODUCT_ON) RecordInfraredOnly();
    // Assigned, not ORed: bits set earlier are dropped, so the boundary-layer bit has to be added
    // after the last sample.
    RunControl.NewRecordsMask = mask;
}

void QuickRelativeCalibration(int32_t n) {
    // The calibration takes no argument, so the scan's sample count is lent to it through the
    // definition's integration time and the old value put back afterwards.
    const int32_t saved = Mdf.RelCalIntTime;
    Mdf.RelCalIntTime = n;
    RunControl.LastRelCal = State.CurrentTime;
    RunQuickRelativeCalibration();
    // Moves the scheduled relative calibration a full period on, since this one has just been
    // done.
    RunControl.NextRelCal = State.CurrentTime + Mdf.RelCalPeriod;
    RunControl.RelCalDone = 1;
    Mdf.RelCalIntTime = saved;
}

// Receiver 1's then receiver 2's averages into column k of a matrix.
void StoreColumn(float* matrix, int32_t k, const double* sum1, const double* sum2, int32_t n) {
    const int32_t a = Mdf.BlScanAngleCount;
    float compact[MAX_CHANNELS] = {};
    int32_t c = 0;
    for (int32_t i = 0; i < ChannelsOf(1); ++i)
        compact[c++] = n > 0 ? float(sum1[i] / n) : 0.0f;
    for (int32_t i = 0; i < ChannelsOf(2); ++i)
        compact[c++] = n > 0 ? float(sum2[i] / n) : 0.0f;
    // Rows are a + 1 values wide, the last being kept for the air temperature. With 6 angles,
    // channel 2 at angle 3 lands at 2 * 7 + 3 = 17.
    for (int32_t i = 0; i < DistinctChannels() && i < c; ++i)
        matrix[i * (a + 1) + k] = compact[i];
}

// The record the host's data poll sends: the matrix in data channel order.
void PublishRecord(const float* matrix) {
    BoundaryLayerRecord& r = RunRecords.BoundaryLayer;
    const int32_t a = Mdf.BlScanAngleCount;
    r.Time = State.CurrentTime;
    r.Flags = BoundaryLayer.BlFlags;
    r.AngleCount = a;
    for (int32_t i = 0; i < DistinctChannels(); ++i) {
        // Row i of the host's record comes from compact row c; an index outside the channel list
        // gives a row of zeros.
        const int32_t c = State.SortedChannelIndex[i];
        for (int32_t k = 0; k <= a; ++k)
            r.Values[i * (a + 1) + k] =
                c >= 0 && c < DistinctChannels() ? matrix[c * (a + 1) + k] : 0.0f;
    }
}

void WriteRecord(const float* matrix) {
    if (Mdf.Products[PRODUCT_BLB] < PRODUCT_ON) return;
    // The file gets the compact matrix and the host the sorted one; the host's record is made even
    // when no data are stored.
    if (Mdf.StoreData)
        AppendBlbRecord(matrix, BL_MATRIX_VALUES, State.CurrentTime, BoundaryLayer.BlFlags);
    PublishRecord(matrix);
    RunControl.NewRecordsMask |= RECORD_BOUNDARY_LAYER;
}

} // namespace

int32_t BoundaryLayerVariant() {
    // Variant 0 measures at the angle, 1 at 180 minus the angle, 2 averages both sides into one
    // matrix and 3 keeps the sides as two records.
    const int32_t v = Mdf.Products[PRODUCT_BLB] - PRODUCT_ON;
    return v < 0 ? 0 : v > 3 ? 3 : v;
}

int32_t BoundaryLayerSamples(int32_t integrationTime, int32_t angles) {
    if (angles <= 0) return 0;
    int32_t n = integrationTime / angles;
    // An even count lets variants 2 and 3 give each side the same number of samples: 50 over 10
    // angles gives 5, raised to 6, three a side. A time shorter than the angle count gives 0, and
    // the columns are then filled with zeros.
    if (n % 2 != 0) n += 1;
    return n;
}

bool BoundaryLayerScanFits() {
    const int32_t a = Mdf.BlScanAngleCount;
    // With 10 angles a row takes 11 values, so 18 channels fit (198) and 19 do not (209). The scan
    // indexes its matrices without further checks and relies on this test having passed.
    return a > 0 && a <= MDF_MAX_BL_ANGLES && DistinctChannels() * (a + 1) <= BL_MATRIX_VALUES;
}

void BoundaryLayerScan() {
    BoundaryLayerState& bl = BoundaryLayer;
    const int32_t variant = BoundaryLayerVariant();
    const int32_t a = Mdf.BlScanAngleCount;
    // Switched off for the scan and restored on both ways out, the normal end and the stop in
    // mid-scan.
    const int32_t savedIrr = Mdf.IrrMirrorEnabled;
    Mdf.IrrMirrorEnabled = 0;
    uint16_t mask = 0;
    if (Mdf.Products[PRODUCT_HKD] != 0) mask |= RECORD_HOUSEKEEPING;
    if (Mdf.Products[PRODUCT_MET] == PRODUCT_ON) mask |= RECORD_METEO;
    if (Mdf.Products[PRODUCT_IRR] == PRODUCT_ON) mask |= RECORD_INFRARED;
    RunControl.NewRecordsMask = 0;
    SetStatusBits(STATUS_BOUNDARY_LAYER, 1);
    int32_t rainSeen = 0;
    Scan.BlActive = 1;
    // Read before the first move, so that the mirror can go back to the constant angle after the
    // scan.
    const float home =
        Radiometer.SecondMirrorAxis ? Positioner.CurrentExtAngle : Positioner.CurrentElevation;
    const int32_t n = BoundaryLayerSamples(Mdf.IntegrationTimes[PRODUCT_BLB], a);
    QuickRelativeCalibration(n);

    // The angles are measured from last to first, but column k still belongs to BlScanAngles[k].
    for (int32_t k = a - 1; k >= 0; --k) {
        const float angle = Mdf.BlScanAngles[k];
        PointTo(KEEP_AZIMUTH, variant == 1 ? 180.0f - angle : angle);
        WaitBoardCycles(2);
        double first1[SUM_CHANNELS] = {}, first2[SUM_CHANNELS] = {};
        double second1[SUM_CHANNELS] = {}, second2[SUM_CHANNELS] = {};
        for (int32_t j = 0; j < n; ++j) {
            // Halfway through, the mirror changes sides: with n = 16 and an angle of 30, samples 0
            // to 7 are taken at 30 and 8 to 15 at 150.
            if ((variant == 2 || variant == 3) && j == n / 2) PointTo(KEEP_AZIMUTH, 180.0f - angle);
            // A stop is noticed at the next sample. The scan is dropped without a record, and the
            // state it changed for its duration is put back.
            if (State.OperatingMode == MODE_STANDBY) {
                SetStatusBits(STATUS_BOUNDARY_LAYER, 0);
                Mdf.IrrMirrorEnabled = savedIrr;
                Scan.BlActive = 0;
                return;
            }
            float t1[CHANNELS_PER_RECEIVER] = {}, t2[CHANNELS_PER_RECEIVER] = {};
            IntegrateMeasurement(t1, t2, 0);
            if (SampleRain()) rainSeen = 1;
            const bool secondSide = variant == 3 && j >= n / 2;
            double* sum1 = secondSide ? second1 : first1;
            double* sum2 = secondSide ? second2 : first2;
            for (int32_t c = 0; c < ChannelsOf(1); ++c)
                sum1[c] += t1[c];
            for (int32_t c = 0; c < ChannelsOf(2); ++c)
                sum2[c] += t2[c];
            ReadMeteoSensors();
            SecondsWorkInline();
            RecordSample(mask);
        }
        // Variant 3 has n / 2 samples in each pair of sums; in the other variants all n went into
        // the first pair.
        if (variant == 3) {
            StoreColumn(bl.BlbData, k, first1, first2, n / 2);
            StoreColumn(bl.SecondSide, k, second1, second2, n / 2);
        } else {
            StoreColumn(bl.BlbData, k, first1, first2, n);
        }
    }

    // Assigned afresh for each scan, so the side bits added below start from the rain bit alone.
    bl.BlFlags = uint8_t(rainSeen);
    for (int32_t c = 0; c < DistinctChannels(); ++c) {
        bl.BlbData[c * (a + 1) + a] = Sensors.AirTemperatureMean;
        if (variant == 3) bl.SecondSide[c * (a + 1) + a] = Sensors.AirTemperatureMean;
    }
    PointTo(KEEP_AZIMUTH, home);
    WaitBoardCycles(2);
    bl.BlScanTime = State.CurrentTime;
    SampleRain();
    if (variant == 1) bl.BlFlags += BL_FLAG_OTHER_SIDE;
    if (variant == 2) bl.BlFlags += BL_FLAG_BOTH_SIDES;
    WriteRecord(bl.BlbData);

    if (variant == 3) {
        bl.BlFlags += BL_FLAG_SECOND_RECORD;
        // Both records go through the same RunRecords.BoundaryLayer. These polls give the host a
        // chance to fetch the first before the second overwrites it.
        for (int i = 0; i < 20; ++i) {
            WaitBoardCycles(1);
            HostPoll();
        }
        // Gives the second record a later time than the first.
        State.CurrentTime += 2;
        WriteRecord(bl.SecondSide);
        for (int32_t i = 0; i < BL_MATRIX_VALUES; ++i)
            bl.BlbData[i] = bl.SecondSide[i];
    }
    if (HwConfig.DickeSwitching) DiscardCycles(3);
    SetStatusBits(STATUS_BOUNDARY_LAYER, 0);
    Scan.BlActive = 0;
    Mdf.IrrMirrorEnabled = savedIrr;
}

void BoundaryLayerStep() {
    BoundaryLayerState& bl = BoundaryLayer;
    // The message is shown once, while the test is repeated in every cycle; a definition that fits
    // is scanned even if an earlier one was refused.
    if (!BoundaryLayerScanFits()) {
        if (!bl.Refused)
            ShowText(40, 13, COLOR_LIGHT_RED, "%s", "BL scan: angles do not fit        ");
        bl.Refused = 1;
        return;
    }
    if (Mdf.TpblPeriode != 0) {
        // The first call scans at once. With a period of 0 this block is skipped and every cycle
        // scans.
        if (!bl.BlFirst && bl.NextBlScan > State.CurrentTime) return;
        bl.BlFirst = 0;
        // Counted from the start of the scan: one begun at 1000 with a period of 900 makes the
        // next due at 1900, however long it lasts.
        bl.NextBlScan = State.CurrentTime + Mdf.TpblPeriode;
    }
    BoundaryLayerScan();
    // The cycle's own integration was made before the scan. Repeating it gives brightness
    // temperatures that match the time and angle their record is about to be stamped with.
    IntegrateMeasurement(RunControl.Tb1, RunControl.Tb2, 0);
}
