// One repetition of the absolute calibration on an instrument with Dicke switching: the noise
// diodes, the ambient target with and without the Dicke switches, the cold target with and
// without them, and each channel's Gain, Tsys, Tn, Dicke coupling and reference offset. The
// details of the repetition go to ABSCAL.TXT.
#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "acq/voltage_integrations.h"
#include "calib/absolute_calibration.h"
#include "calib/calibrations.h"
#include "calib/operator_dialogue.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include <cstdio>

namespace {

constexpr const char* DETAILS_PATH = "C:\\QRV\\QRVDATA\\ABSCAL.TXT";
constexpr float MIN_COLD_RESPONSE_V = 0.05f;
constexpr float MIN_NOISE_RESPONSE_V = 0.1f;

// Working values of one repetition, indexed by slot. The voltage arrays first collect sums and
// become means in place when their phase ends; S1 and S2 do the same for the two target sensors.
// The three counters are compared at the end to decide the result.
struct DickeWork {
    float Gain[MAX_CHANNELS], Tsys[MAX_CHANNELS], Tn[MAX_CHANNELS], Alpha[MAX_CHANNELS];
    float DelT[MAX_CHANNELS];
    float UNoiseD[MAX_CHANNELS], UHot[MAX_CHANNELS], DSHot[MAX_CHANNELS], DSCold[MAX_CHANNELS];
    float S1, S2;
    int32_t Processed, ColdOk, NoiseOk;
};

bool Calibrated(int r) {
    return AbsCalParams.CalibrateReceiver[r - 1] != 0;
}

// The clamp keeps a channel index inside its receiver's own block of slots, whatever count is
// configured.
int32_t ChannelsOf(int r) {
    const int32_t n = r == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n;
}

void NoteLatest(const float* v) {
    if (Calibrated(1)) AbsCal.LatestVolts[0] = v[0];
    if (Calibrated(1) && Radiometer.DualHousingReceiver1)
        AbsCal.LatestVolts[1] = v[1];
    else if (Calibrated(2))
        AbsCal.LatestVolts[1] = v[CHANNELS_PER_RECEIVER];
}

// Adds one integration's 7 + 7 values into a sum by slot for the calibrated receivers.
void AddSlots(float* sum, const float* v) {
    for (int s = 0; s < MAX_CHANNELS; ++s)
        if (Calibrated(s / CHANNELS_PER_RECEIVER + 1)) sum[s] += v[s];
}

// Slots of a receiver that is not calibrated were never added to, so they stay at zero.
void DivideSlots(float* sum, int32_t n) {
    for (int s = 0; s < MAX_CHANNELS; ++s)
        sum[s] /= float(n);
}

// "<label>[0-6]:..." and "<label>[7-13]:..." for the calibrated receivers.
void WriteSlots(std::FILE* f, const char* label, const char* name, const float* v) {
    if (!f) return;
    for (int r = 1; r <= 2; ++r) {
        if (!Calibrated(r)) continue;
        const float* p = v + SlotOf(r, 0);
        std::fprintf(f, "%s%s[%s]:%5.3f %5.3f %5.3f %5.3f %5.3f %5.3f %5.3f \r\n", label, name,
                     r == 1 ? "0-6" : "7-13", double(p[0]), double(p[1]), double(p[2]),
                     double(p[3]), double(p[4]), double(p[5]), double(p[6]));
    }
}

// N Dicke integrations summed into `sum`; with `hotLoad` each first adds the ambient target
// readings. 0 when cancelled.
int32_t IntegrateDicke(float* sum, DickeWork* w, bool hotLoad) {
    for (int32_t i = 0; i < AbsCalParams.IntegrationsPerPhase; ++i) {
        if (hotLoad) {
            // HotLoadTemp serves as a running sum during this phase: RunDickeRepetition zeroes it
            // first and MeasureDicke divides it by N afterwards. With manual target change it
            // holds a given temperature and must not be added to.
            if (!Radiometer.ManualTargetChange) AbsCalParams.HotLoadTemp += ReadAmbientTarget();
            w->S1 += Sensors.TargetSensorTemp;
            w->S2 += Sensors.TargetSensorTemp2;
        }
        float v[MAX_CHANNELS] = {};
        IntegrateVoltages(v, v + CHANNELS_PER_RECEIVER);
        AddSlots(sum, v);
        NoteLatest(v);
        // On a cancel the array is left as an undivided sum, so the caller has to give up the
        // repetition.
        if (!AfterIntegration()) return 0;
    }
    DivideSlots(sum, AbsCalParams.IntegrationsPerPhase);
    return 1;
}

// Counts the slot and whether it passes the cold-load and noise-diode tests.
void TestSlot(DickeWork& w, const CalibrationRow& row, int s) {
    w.Processed += 1;
    // A cold voltage at or below 0 V is no response to the cold load either.
    if (row.UC[s] > 0.0f && w.UHot[s] - row.UC[s] > MIN_COLD_RESPONSE_V) w.ColdOk += 1;
    if (w.UNoiseD[s] > MIN_NOISE_RESPONSE_V) w.NoiseOk += 1;
}

// Gain, Tsys, Tn, Alpha and DelT of one slot, and its line of the details file.
void ComputeSlot(DickeWork& w, const CalibrationRow& row, int r, int c, float recT, char* line,
                 size_t size) {
    const int s = SlotOf(r, c);
    const float tc = ColdLoadTemp();
    const float th = ToRayleighJeansTemp(r, c, AbsCalParams.HotLoadTemp);
    const float tcr = ToRayleighJeansTemp(r, c, tc);
    // The linear model is voltage = Gain x (temperature + Tsys). With hot 300 K at 1.0 V and cold
    // 80 K at 0.5 V, y is 2, Tsys is (300 - 160) / 1 = 140 K and Gain is 1 / 440 V/K. A cold
    // voltage at or below zero gives y = 0, and any y up to 1 leaves Tsys as it was.
    const float y = row.UC[s] > 0.0f ? w.UHot[s] / row.UC[s] : 0.0f;
    if (y > 1.0f) w.Tsys[s] = (th - tcr * y) / (y - 1.0f);
    w.Gain[s] = th + w.Tsys[s] > 0.0f ? w.UHot[s] / (th + w.Tsys[s]) : 0.0f;
    // Tn, Alpha and DelT all divide by Gain, so without a positive gain they keep the zeros of the
    // cleared work area.
    if (w.Gain[s] > 0.0f) {
        w.Tn[s] = w.UNoiseD[s] / w.Gain[s];
        // The share of the hot-cold difference that leaks into the Dicke-switched signal.
        w.Alpha[s] = ((w.DSHot[s] - w.DSCold[s]) / w.Gain[s]) / (th - tcr);
        // The switched voltage on the hot target, turned back into a temperature without Tsys,
        // less the receiver temperature gives the reference's offset. The difference is formed in
        // Rayleigh-Jeans terms and converted to a physical temperature last.
        w.DelT[s] = ToPhysicalTemp(
            r, c, w.DSHot[s] / w.Gain[s] - ToRayleighJeansTemp(r, c, recT) - w.Tsys[s]);
    }
    std::snprintf(line, size,
                  "Channel %d:Y=%5.3f, HLTemp=%5.1f, CLTemp=%5.1f, RecT=%5.1f, Tsys=%6.1f, "
                  "Gain=%6.4f, Tn=%6.1f, Alpha:%6.4f, DelT=%5.1f\r\n",
                  r == 1 ? c + 1 : c + 7, double(y), double(AbsCalParams.HotLoadTemp), double(tc),
                  double(recT), double(w.Tsys[s]), double(w.Gain[s]), double(w.Tn[s]),
                  double(w.Alpha[s]), double(w.DelT[s]));
}

// The five measuring phases into w and row; 0 when cancelled.
int32_t MeasureDicke(DickeWork& w, CalibrationRow& row, std::FILE* f) {
    const int32_t n = AbsCalParams.IntegrationsPerPhase;
    PostHostText("Moving elevation mirror to ambient target...");
    // When targets are changed by hand the mirror stays at elevation 0 and the operator brings the
    // target; otherwise the mirror turns down to the built-in position at -90.
    if (Radiometer.ManualTargetChange) {
        MoveElevationAndIrr(0.0f, 0);
        PostHostText("Change to Ambient Target and press 'Continue'!");
        WaitForOperator();
    } else {
        MoveElevationAndIrr(-90.0f, 0);
    }
    WaitBoardCycles(2);
    PostHostMessage(MSG_PHASE, 0, -90.0f, nullptr);
    PostHostText("Calibrating Noise Diodes on Ambient Target...");
    // The noise diodes are measured while the ambient target is in view; IntegrateNoiseDifference
    // delivers differences, so no separate reading without the diodes is subtracted here.
    for (int32_t i = 0; i < n; ++i) {
        float d[MAX_CHANNELS] = {};
        IntegrateNoiseDifference(d, d + CHANNELS_PER_RECEIVER);
        AddSlots(w.UNoiseD, d);
        NoteLatest(d);
        if (!AfterIntegration()) return 0;
    }
    DivideSlots(w.UNoiseD, n);
    WriteSlots(f, "Noise Diode Differences ", "(UNoiseD", w.UNoiseD);

    PostHostText("Now integrating on ambient temp. target...");
    // The plain hot voltage must be taken without the Dicke switches, because Gain and Tsys come
    // from it; the pause lets the switches settle.
    SetSwitches(0, 0);
    DelayMs(50);
    if (!IntegrateDicke(w.UHot, &w, true)) return 0;
    WriteSlots(f, "", "UHot", w.UHot);
    // Turns the sum collected by IntegrateDicke into the mean that ComputeSlot uses. A
    // hand-changed target was not summed, so its temperature must not be divided.
    if (!Radiometer.ManualTargetChange) AbsCalParams.HotLoadTemp /= float(n);
    w.S1 /= float(n);
    w.S2 /= float(n);

    ReadReceiverAndTargetTemps();
    // Same target, now with the Dicke switches working: DSHot and the later DSCold differ only by
    // the target, which is what makes Alpha computable.
    SetSwitches(0, 1);
    DelayMs(30);
    PostHostText("Calibrating Dicke Switches on Ambient Target...");
    if (!IntegrateDicke(w.DSHot, &w, false)) return 0;
    WriteSlots(f, "DS+Hot ", "(DSHot", w.DSHot);

    DelayMs(30);
    if (!Radiometer.ManualTargetChange) {
        PostHostText("Moving mirror to cold target...");
        MoveElevationAndIrr(AbsCalParams.ColdTargetSide ? 180.0f : 0.0f, 0);
    } else {
        // With an internal target the mirror is left where it is, and only the operator's
        // confirmation is awaited.
        if (!Radiometer.HasInternalTarget) MoveElevationAndIrr(0.0f, 0);
        PostHostText("Change to Cold Target and press 'Continue'!");
        WaitForOperator();
    }
    // The Dicke switches worked in the previous phase and must be off again before the plain cold
    // voltage is integrated. That voltage goes straight into the caller's row, not into the work
    // area.
    SetSwitches(0, 0);
    WaitBoardCycles(1);
    PostHostMessage(MSG_PHASE, 0, 0.0f, nullptr);
    PostHostText("Now integrating on cold target...");
    if (!IntegrateDicke(row.UC, &w, false)) return 0;
    WriteSlots(f, "", "UCold", row.UC);

    SetSwitches(-1, 1);
    DelayMs(30);
    PostHostText("Calibrating Dicke Switches on Cold Target...");
    if (!IntegrateDicke(w.DSCold, &w, false)) return 0;
    WriteSlots(f, "DS+Cold ", "(DSCold", w.DSCold);

    return 1;
}

} // namespace

// Measures the phases through MeasureDicke, computes each calibrated slot, copies the results into
// Calibration and only then judges the cold and noise responses. Row k of AbsCal receives the cold
// voltages and the hot-load temperature. Opening with "wb" means the details file describes only
// the latest repetition; if it cannot be opened, the measurement runs without it.
int32_t RunDickeRepetition(int k) {
    std::FILE* f = FileOpen(DETAILS_PATH, "wb");
    if (f) std::fputs("Absolute Calibration Details:\r\n\r\n", f);
    static DickeWork w;
    // The work area is static and keeps its contents between calls, so sums and counters must be
    // cleared for each repetition.
    w = DickeWork{};
    AbsCal.IntegrationCount = 0.0f;
    if (!Radiometer.ManualTargetChange) AbsCalParams.HotLoadTemp = 0.0f;
    RebuildSlotActive();
    PostChannelHeadings();
    CalibrationRow& row = AbsCal.Rows[k];
    // The cold phase adds into this array, so values of an earlier run would otherwise enter the
    // mean.
    for (float& uc : row.UC)
        uc = 0.0f;
    // A cancel leaves before anything is written to Calibration, so the coefficients in force
    // survive.
    if (!MeasureDicke(w, row, f)) {
        if (f) FileClose(f);
        return ABSCAL_CANCELLED;
    }
    {
        const float recT1 = ReadReceiverTemp1();
        const float recT2 = ReadReceiverTemp2();
        ParkNoiseDiodes();
        char line[256];
        for (int c = 0; Calibrated(1) && c < ChannelsOf(1); ++c) {
            // With split sensors the first channel uses the first target sensor's mean and the
            // other channels the second's, unless the host gave the temperature.
            if (Radiometer.SplitHotLoadSensors && AbsCalParams.HotTempFromSensor == 1)
                AbsCalParams.HotLoadTemp = c == 0 ? w.S1 : w.S2;
            TestSlot(w, row, c);
            ComputeSlot(w, row, 1, c, recT1, line, sizeof line);
            // The second channel of a dual housing sits at the second housing's temperature.
            if (Radiometer.DualHousingReceiver1 && c == 1 && w.Gain[c] > 0.0f)
                ComputeSlot(w, row, 1, c, recT2, line, sizeof line);
            if (f) std::fputs(line, f);
        }
        for (int c = 0; Calibrated(2) && c < ChannelsOf(2); ++c) {
            TestSlot(w, row, SlotOf(2, c));
            ComputeSlot(w, row, 2, c, recT2, line, sizeof line);
            if (f) std::fputs(line, f);
        }
    }
    Calibration.MeanHotLoadTemp[0] = Calibration.MeanHotLoadTemp[1] = AbsCalParams.HotLoadTemp;
    row.MeanHotLoadTemp = AbsCalParams.HotLoadTemp;
    for (int r = 1; r <= 2; ++r) {
        if (!Calibrated(r)) continue;
        for (int c = 0; c < ChannelsOf(r); ++c) {
            const int s = SlotOf(r, c);
            Calibration.Gain[s] = w.Gain[s];
            Calibration.Tsys[s] = w.Tsys[s];
            Calibration.Tn[s] = w.Tn[s];
            Calibration.Alpha[s] = w.Alpha[s];
            // DelT is packed without gaps, unlike the slot arrays: with 5 channels in receiver 1,
            // receiver 2's first channel goes to DelT[5] while its Gain goes to slot 7.
            Calibration.DelT[r == 1 ? c : State.ChannelCountRx1 + c] = w.DelT[s];
        }
    }
    if (f) FileClose(f);
    // One failing slot is enough to fail the repetition. The cold test comes first, so it is the
    // one reported when both fail. Calibration already holds the new values here.
    if (w.Processed != w.ColdOk) return ABSCAL_NO_COLD_RESPONSE;
    if (w.Processed != w.NoiseOk) return ABSCAL_NO_NOISE_RESPONSE;
    return ABSCAL_OK;
}
