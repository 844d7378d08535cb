// Options of the running measurement: the options block (A8), the standby detector cycle
// (A9), the IRR mirror coupling (FF) and the calibration schedules (FG, FH, FI). Each takes
// effect only when its parameters arrived in full.
#include "core/state.h"
#include "datafiles/storage.h"
#include "hostlink/command_handlers.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"

namespace {

// Parameters of the command frame after letter and sub-command.
bool HasParameters(int32_t n) {
    return HostLink.CommandLength >= 2 + n;
}
const uint8_t* Parameters() {
    return HostLink.CommandBuffer + 2;
}

// A8's fixed part before and after the sky tipping angles.
constexpr int32_t OPTIONS_BEFORE_ANGLES = 1 + 12 + 8 + 1 + 1;
constexpr int32_t OPTIONS_AFTER_ANGLES = 4 + 3;

void SetPair(float* pair, const uint8_t* at) {
    pair[0] = GetUint16(at, 0) / 100.0f;
    pair[1] = GetUint16(at, 2) / 100.0f;
}

} // namespace

// The humidity threshold byte is taken as percent, the unit of the definition's
// "Feuchteschwellwert" and of the humidity the blower heater compares it with.
void CommandA8() {
    int32_t n = 0;
    int32_t kind = 0;
    if (!ReceiveFrame(HostLink.FrameBuffer, &n, &kind) || n < OPTIONS_BEFORE_ANGLES) return;
    const uint8_t* b = HostLink.FrameBuffer;
    const int32_t angles = b[OPTIONS_BEFORE_ANGLES - 1];
    if (n < OPTIONS_BEFORE_ANGLES + 4 * angles + OPTIONS_AFTER_ANGLES) return;

    Mdf.HumidityThreshold = float(b[0]);
    SetPair(Mdf.MAZenitThresh, b + 1);
    SetPair(Mdf.MAVariaThresh, b + 5);
    SetPair(Mdf.MAChiThresh, b + 9);
    Mdf.MACorrThresh[0] = GetFloat(b, 13);
    Mdf.MACorrThresh[1] = GetFloat(b, 17);
    const uint8_t flags = b[21];
    Mdf.SkyTipBilateral = flags & 0x01 ? 1 : 0;
    Mdf.MASkyTipChiThresh = flags & 0x02 ? 1 : 0;
    Mdf.MASkyTipCorrThresh = flags & 0x04 ? 1 : 0;
    Mdf.MASkyTipZenitThresh = flags & 0x08 ? 1 : 0;
    Mdf.UtcFlag = flags & 0x10 ? 1 : 0;
    Mdf.DetectorVoltageRecording = flags & 0x20 ? 1 : 0;
    Mdf.StoreData = flags & 0x40 ? 1 : 0;
    // Angles beyond the table are passed over.
    Mdf.SkyTipAngleCount = angles < MDF_MAX_SKY_TIP_ANGLES ? angles : MDF_MAX_SKY_TIP_ANGLES;
    for (int32_t k = 0; k < Mdf.SkyTipAngleCount; ++k)
        Mdf.SkyTipAngles[k] = GetFloat(b, OPTIONS_BEFORE_ANGLES + 4 * k);
    const int32_t after = OPTIONS_BEFORE_ANGLES + 4 * angles;
    Mdf.LocalTimeShift = GetInt32(b, after);
    Mdf.IntegrationTimes[PRODUCT_HKD] = b[after + 4];
    DataFiles.HkdMask = b[after + 5];
    Mdf.RelCalIntTime = b[after + 6];
}

void CommandA9() {
    if (HasParameters(1)) State.StandbySwitching = Parameters()[0];
}

void CommandFF() {
    if (HasParameters(1)) Mdf.IrrMirrorEnabled = Parameters()[0];
}

void CommandFG() {
    if (HasParameters(4)) Mdf.NoiseCalPeriod = GetInt32(Parameters(), 0);
}

void CommandFH() {
    if (!HasParameters(4 + 8 + 8 + 1)) return;
    const uint8_t* p = Parameters();
    Mdf.SkyTipPeriode = GetInt32(p, 0);
    Mdf.MACorrThresh[0] = GetFloat(p, 4);
    Mdf.MACorrThresh[1] = GetFloat(p, 8);
    Mdf.MAChiThresh[0] = GetFloat(p, 12);
    Mdf.MAChiThresh[1] = GetFloat(p, 16);
    Mdf.SkydipsOnlyAtNight = p[20];
}

void CommandFI() {
    if (!HasParameters(8)) return;
    Mdf.RelCalIntTime = GetInt32(Parameters(), 0);
    Mdf.RelCalPeriod = GetInt32(Parameters(), 4);
}
