// IntegrateCalibration: noise-off and noise-on mean voltages for the calibrations, with the
// noise diodes switched between the phases or held in the requested state.
#include "acq/board.h"
#include "acq/integration.h"
#include "acq/integration_steps.h"
#include "acq/voltage_integration_steps.h"
#include "acq/voltage_integrations.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"

namespace {

// Receiver r's outputs and its noise-diode mark.
void EvaluateReceiver(const ChannelSums* phases, int r, bool switched, float* voff, float* von,
                      NoiseDiodeMarks* marks) {
    for (int c = 0; c < ChannelCountOf(r); ++c) {
        int32_t samples = 0;
        if (!switched) {
            const float v = PhaseVolts(phases, MAX_PHASES, 0, 1, r, c, &samples);
            if (samples > 0) voff[c] = v;
        } else {
            const float off = PhaseVolts(phases, MAX_PHASES, 1, 2, r, c, &samples);
            if (samples > 0) voff[c] = off;
            const float on = PhaseVolts(phases, MAX_PHASES, 0, 2, r, c, &samples);
            if (samples > 0) von[c] = on;
            // The dual-housing receiver 1 tells about both diodes through its first channels.
            int mark = r - 1;
            if (r == 1 && Radiometer.DualHousingReceiver1) mark = c < 2 ? c : -1;
            if (mark >= 0 && voff[c] > 0.0f && NoiseStepResponds(von[c], voff[c]))
                marks->Responds[mark] = true;
        }
        SetChannelStatusBit(r, c, voff[c]);
    }
}

} // namespace

void IntegrateCalibration(float* voff1, float* von1, float* voff2, float* von2, int noise) {
    BeginIntegration();
    const bool dicke = HwConfig.DickeSwitching == 1;
    HoldUnswitchedDiodes(noise);
    ChannelSums phases[MAX_PHASES];
    bool switched[2];
    SampleSwitchedPhases(phases, switched);
    // Receiver 2 under Dicke switching is read like the switched receiver 1.
    const bool evaluateSwitched[2] = {switched[0], switched[1] || dicke};

    NoiseDiodeMarks marks;
    EvaluateReceiver(phases, 1, evaluateSwitched[0], voff1, von1, &marks);
    EvaluateReceiver(phases, 2, evaluateSwitched[1], voff2, von2, &marks);
    ParkNoiseDiodes();
    if ((NoiseSwitchingOn(1) || dicke) && ChannelCountOf(1) > 0)
        SetStatusBits(STATUS_NOISE_DIODE_RX1, marks.Responds[0] ? 1 : 0);
    if (((NoiseSwitchingOn(2) || dicke) && ChannelCountOf(2) > 0) ||
        Radiometer.ReportsSecondHousingDiode)
        SetStatusBits(STATUS_NOISE_DIODE_RX2, marks.Responds[1] ? 1 : 0);
    HandOverVoltages(voff1, voff2);
    EndIntegration();
}
