// C5: the results of the last sky tipping in one segmented message.
#include "acq/calibration.h"
#include "calib/sky_tipping.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include <cmath>

namespace {

// Each factor sets both resolution and range of an int16 field: at 5000000 a gain steps by
// 0.0000002 and reaches the limit at 0.0065534.
constexpr double GAIN_FACTOR = 5000000.0;
constexpr double TSYS_FACTOR = 20.0;
constexpr double TN_FACTOR = 20.0;
constexpr double CHI_FACTOR = 100.0;
constexpr double AIRMASS_FACTOR = 1000.0;
constexpr double VOLTS_FACTOR = 10000.0;

// The limit keeps base + c within the receiver's own slots, and a negative count sends no
// channels.
int32_t CountOf(int receiver) {
    const int32_t n = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    return n < 0 ? 0 : (n > CHANNELS_PER_RECEIVER ? CHANNELS_PER_RECEIVER : n);
}

// Scaled int16 held at its limits: a large value must not arrive as a negative one, and an
// undefined one arrives as 0.
void PutSaturated(uint8_t* out, int32_t* p, float value, double factor) {
    double v = std::trunc(double(value) * factor);
    // Tested on the value itself and before the limits, so infinity also becomes 0 instead of
    // 32767, and no NaN reaches the integer conversion. A finite gain of 0.01 gives 50000 and is
    // held at 32767.
    if (!std::isfinite(double(value))) v = 0.0;
    if (v > 32767.0) v = 32767.0;
    if (v < -32768.0) v = -32768.0;
    PutInt16(out, p, int32_t(v));
}

void PutFinite(uint8_t* out, int32_t* p, float value) {
    PutFloat(out, p, std::isfinite(value) ? value : 0.0f);
}

// Ordered by quantity, not by channel: all gains, then all Tsys and so on, 12 bytes per channel
// with no count in front.
void PutReceiverBlock(uint8_t* out, int32_t* p, int receiver) {
    const int n = CountOf(receiver);
    const int base = SlotOf(receiver, 0);
    for (int c = 0; c < n; ++c)
        PutSaturated(out, p, Calibration.Gain[base + c], GAIN_FACTOR);
    for (int c = 0; c < n; ++c)
        PutSaturated(out, p, Calibration.Tsys[base + c], TSYS_FACTOR);
    for (int c = 0; c < n; ++c)
        PutSaturated(out, p, Calibration.Tn[base + c], TN_FACTOR);
    for (int c = 0; c < n; ++c)
        PutFinite(out, p, SkyTip.LinearCorrelation[base + c]);
    for (int c = 0; c < n; ++c)
        PutSaturated(out, p, SkyTip.ChiSquare[base + c], CHI_FACTOR);
}

// Records differ in length: with 5 angles a channel takes 12 bytes for its 6 voltages, and 18 more
// only if its TauSuccess is set.
void PutChannelDetails(uint8_t* out, int32_t* p, int receiver, int angles) {
    const int base = SlotOf(receiver, 0);
    for (int c = 0; c < CountOf(receiver); ++c) {
        const int s = base + c;
        // One voltage more than there are angles, hence <= here and < for the opacities.
        for (int k = 0; k <= angles; ++k)
            PutSaturated(out, p, SkyTip.SkyTipVoltages[s][k], VOLTS_FACTOR);
        if (SkyTip.TauSuccess[s] == 0) continue;
        for (int k = 0; k < angles; ++k)
            PutSaturated(out, p, SkyTip.SlantOpacity[s][k], VOLTS_FACTOR);
        PutFinite(out, p, SkyTip.SkyTipVariance[s]);
        PutFinite(out, p, SkyTip.TauZenith[s]);
    }
}

} // namespace

void CommandC5() {
    uint8_t* out = HostLink.LongBuffer;
    int32_t p = 0;
    int32_t angles = Mdf.SkyTipAngleCount;
    // At least one angle is reported, even when the definition has none.
    angles = angles < 1 ? 1 : (angles > SKY_TIP_MAX_ANGLES ? SKY_TIP_MAX_ANGLES : angles);
    PutUint8(out, &p, RunControl.SkyTipBand1Enabled & 0xFF);
    PutUint8(out, &p, RunControl.SkyTipBand2Enabled & 0xFF);
    if (CountOf(1) > 0) PutReceiverBlock(out, &p, 1);
    if (CountOf(2) > 0) PutReceiverBlock(out, &p, 2);
    PutUint8(out, &p, angles);
    for (int k = 0; k < angles; ++k)
        PutSaturated(out, &p, SkyTip.Airmass[k], AIRMASS_FACTOR);
    // Sent for all slots ahead of the details, because these flags tell which channel records
    // carry the opacity part.
    for (int s = 0; s < MAX_CHANNELS; ++s)
        PutUint8(out, &p, SkyTip.TauSuccess[s] & 0xFF);
    if (CountOf(1) > 0 && RunControl.SkyTipBand1Enabled) PutChannelDetails(out, &p, 1, angles);
    if (CountOf(2) > 0 && RunControl.SkyTipBand2Enabled) PutChannelDetails(out, &p, 2, angles);
    SendSegmented(p);
}
