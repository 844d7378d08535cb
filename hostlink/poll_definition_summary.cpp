// The summary of the running measurement definition, sent with the poll when a new definition
// has started (and with every full poll).
#include "hostlink/poll_message.h"
#include "hostlink/wire_values.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"
#include <cstring>
#include <initializer_list>

namespace {

// The limited count serves as both the count byte and the loop bound, so the message announces
// exactly the entries that follow: with a limit of 10, -1 gives 0 and 12 gives 10.
int32_t Clamp(int32_t n, int32_t limit) {
    return n < 0 ? 0 : n > limit ? limit : n;
}

// One bit per switch, bits 0 to 6; bit 7 stays 0. UtcFlag and StoreData alone give 0x10 + 0x40 =
// 0x50.
uint8_t OptionsByte() {
    const MeasurementDefinition& m = Mdf;
    return uint8_t((m.SkyTipBilateral ? 0x01 : 0) | (m.MASkyTipChiThresh ? 0x02 : 0) |
                   (m.MASkyTipCorrThresh ? 0x04 : 0) | (m.MASkyTipZenitThresh ? 0x08 : 0) |
                   (m.UtcFlag ? 0x10 : 0) | (m.DetectorVoltageRecording ? 0x20 : 0) |
                   (m.StoreData ? 0x40 : 0));
}

// Adds 12 bytes. Angles travel in hundredths, so an azimuth of 350 goes out as 35000, above the
// signed 16-bit range; the reader has to take it as unsigned.
void PutSatelliteFields(uint8_t* out, int32_t* p) {
    const MeasurementDefinition& m = Mdf;
    PutUint8(out, p,
             (m.SatStartAtOnce ? 1 : 0) | (m.SatAllVisible ? 2 : 0) |
                 (m.SatExternalTrigger ? 4 : 0));
    PutInt16(out, p, m.SatTrackPeriod);
    PutUint8(out, p, m.SatPrn);
    PutScaled(out, p, m.SatMinElevation, 100);
    PutScaled(out, p, m.SatAzimuthMin, 100);
    PutScaled(out, p, m.SatAzimuthMax, 100);
    PutScaled(out, p, m.SatReservedValue, 1);
}

// No tag or count accompanies the times, so the order of the three lists and the width used for
// each are part of the message format.
void PutIntegrationTimes(uint8_t* out, int32_t* p) {
    const int oneByte[] = {PRODUCT_LWP, PRODUCT_IWV};
    const int twoBytes[] = {PRODUCT_ATN, PRODUCT_HPC, PRODUCT_TPC, PRODUCT_TPB};
    const int lastBytes[] = {PRODUCT_MET, PRODUCT_IRR, PRODUCT_BRT};
    for (int i : oneByte)
        if (HasIntegrationTime(i, Mdf.Products[i])) PutUint8(out, p, Mdf.IntegrationTimes[i]);
    for (int i : twoBytes)
        if (HasIntegrationTime(i, Mdf.Products[i])) PutInt16(out, p, Mdf.IntegrationTimes[i]);
    for (int i : lastBytes)
        if (HasIntegrationTime(i, Mdf.Products[i])) PutUint8(out, p, Mdf.IntegrationTimes[i]);
}

} // namespace

// Only reads the shared state. Fields carry no tags: moving one or changing its width shifts
// everything the host reads after it.
void PutDefinitionSummary(uint8_t* out, int32_t* p) {
    const MeasurementDefinition& m = Mdf;
    const RunControlState& r = RunControl;
    // The bound is inclusive: MDF_PRODUCTS + 1 bytes are sent.
    for (int i = 0; i <= MDF_PRODUCTS; ++i)
        PutUint8(out, p, m.Products[i]);
    PutUint8(out, p, m.TerminationMode != 0);
    PutInt32(out, p, r.MdfCount);
    // The batch index goes out twice, one-based in four bytes and then zero-based in one: index 2
    // travels as 3, then 2.
    PutInt32(out, p, Batch.CurrentMdfIndex + 1);
    PutUint8(out, p, Batch.CurrentMdfIndex);
    PutUint8(out, p, OptionsByte());
    PutUint8(out, p, m.ScanMode);
    const int32_t angles = Clamp(m.SkyTipAngleCount, MDF_MAX_SKY_TIP_ANGLES);
    PutUint8(out, p, angles);
    for (int32_t i = 0; i < angles; ++i)
        PutFloat(out, p, m.SkyTipAngles[i]);
    PutUint8(out, p, m.DataQualityManagement);
    PutUint8(out, p, m.RemoveInterferences);
    for (int32_t v :
         {r.LastRelCal, r.NextRelCal, m.RelCalIntTime, m.RelCalPeriod, r.LastNoiseCal,
          r.NextNoiseCal, m.NoiseCalPeriod, r.LastSkyTip, r.NextSkyTip, m.SkyTipPeriode})
        PutInt32(out, p, v);
    for (float v : {m.MACorrThresh[0], m.MACorrThresh[1], m.MAChiThresh[0], m.MAChiThresh[1]})
        PutFloat(out, p, v);
    PutUint8(out, p, m.SkydipsOnlyAtNight);
    // Nothing but the ScanMode byte sent earlier tells the reader whether this block is present.
    if (m.ScanMode == SCAN_SATELLITE) PutSatelliteFields(out, p);
    const int32_t retrievals = Clamp(m.RetrievalCount, MDF_MAX_RETRIEVALS);
    PutUint8(out, p, retrievals);
    for (int32_t i = 0; i < retrievals; ++i) {
        // The search stops one byte short of the field, so a name that fills it without a
        // terminator is still bounded. The zero is written separately; an empty name is just that
        // zero.
        const int32_t n = int32_t(strnlen(m.RetrievalNames[i], MDF_RETRIEVAL_NAME_BYTES - 1));
        PutBytes(out, p, m.RetrievalNames[i], n);
        PutUint8(out, p, 0);
    }
    PutUint8(out, p, m.BlHumidityRetrieval);
    PutUint8(out, p, m.BlTemperatureRetrieval);
    const int32_t blAngles = Clamp(m.BlScanAngleCount, MDF_MAX_BL_ANGLES);
    PutUint8(out, p, blAngles);
    for (int32_t i = 0; i < blAngles; ++i)
        PutFloat(out, p, m.BlScanAngles[i]);
    PutIntegrationTimes(out, p);
}
