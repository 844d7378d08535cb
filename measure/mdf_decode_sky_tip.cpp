/*
 * Reads the sky tipping part of a definition file into Mdf and RunControl, and writes the same
 * values to a log. Decoding takes the fields strictly in file order from one shared reader, so a
 * read added, dropped or moved shifts every field after it. Decoder and log walk the same two
 * pointer tables, which keeps labels and fields in step.
 */
#include "measure/mdf_decode_parts.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"

namespace {

constexpr int32_t SKY_TIP_PERIODS[] = {300, 600, 1200, 1800, 3600, 7200, 21600, 43200, 86400};
constexpr int32_t SKY_TIP_PERIOD_CODES = sizeof SKY_TIP_PERIODS / sizeof SKY_TIP_PERIODS[0];

// The order is both the file's field order and the index order of mdflabel::SKY_TIP_SWITCHES; k
// must be 0..11 and is not checked.
int32_t* SkyTipSwitches(int k) {
    int32_t* switches[12] = {
        &Mdf.SkyTipStartMode,     &Mdf.SkyTipBilateral,   &Mdf.SkyTipStoreChi,
        &Mdf.SkyTipStoreZenit,    &Mdf.SkyTipStoreCorr,   &Mdf.SkyTipStoreVaria,
        &Mdf.SkyTipStoreBadCal,   &Mdf.SkyTipAppend,      &Mdf.MASkyTipZenitThresh,
        &Mdf.MASkyTipVariaThresh, &Mdf.MASkyTipChiThresh, &Mdf.MASkyTipCorrThresh,
    };
    return switches[k];
}

float* MaThresholds(int k) {
    float* pairs[4] = {Mdf.MAZenitThresh, Mdf.MAVariaThresh, Mdf.MAChiThresh, Mdf.MACorrThresh};
    return pairs[k];
}

} // namespace

int32_t SkyTipPeriodOfCode(int32_t code) {
    return code >= 0 && code < SKY_TIP_PERIOD_CODES ? SKY_TIP_PERIODS[code] : 0;
}

void DecodeSkyTipBlock(MdfReader& reader) {
    int32_t word = 0;
    // word is reused between fields, so without the check a failed read would store the previous
    // field's value.
    if (ReadMdfInt(reader, &word)) RunControl.SkyTipBand1Enabled = OwnInstrumentFlag(word);
    if (ReadMdfInt(reader, &word)) RunControl.SkyTipBand2Enabled = OwnInstrumentFlag(word);
    int32_t count = 0;
    if (ReadMdfInt(reader, &count)) {
        Mdf.SkyTipAngleCount = ClampMdfCount(count, MDF_MAX_SKY_TIP_ANGLES);
        ReadMdfFloats(reader, Mdf.SkyTipAngles, Mdf.SkyTipAngleCount);
        // A count of 25 stores 20 angles and skips 5 words, so that the azimuth is read from its
        // own position.
        SkipMdfWords(reader, MdfSurplus(count, MDF_MAX_SKY_TIP_ANGLES));
    }
    ReadMdfFloat(reader, &Mdf.SkyTipAzimuth);
    // If the read fails, -1 remains, which maps to 0 and keeps the old period.
    int32_t code = -1;
    ReadMdfInt(reader, &code);
    if (SkyTipPeriodOfCode(code) > 0) Mdf.SkyTipPeriode = SkyTipPeriodOfCode(code);
    // Inverted on reading: 0 in the file becomes 1, anything else 0.
    if (ReadMdfInt(reader, &word)) Mdf.SkyTipReference = word == 0 ? 1 : 0;
    for (int k = 0; k < 12; ++k)
        ReadMdfInt(reader, SkyTipSwitches(k));
    for (int k = 0; k < 4; ++k)
        ReadMdfFloats(reader, MaThresholds(k), 2);
}

void LogSkyTipBlock(std::FILE* log) {
    MdfLogLine(log, mdflabel::SKY_TIP_BAND1, RunControl.SkyTipBand1Enabled);
    MdfLogLine(log, mdflabel::SKY_TIP_BAND2, RunControl.SkyTipBand2Enabled);
    MdfLogLine(log, mdflabel::SKY_TIP_ANGLE_COUNT, Mdf.SkyTipAngleCount);
    // With no angles, entry 0 is logged twice instead of reading index -1.
    const int32_t last = Mdf.SkyTipAngleCount > 0 ? Mdf.SkyTipAngleCount - 1 : 0;
    MdfLogLine(log, mdflabel::SKY_TIP_ANGLES, double(Mdf.SkyTipAngles[0]),
               double(Mdf.SkyTipAngles[last]));
    MdfLogLine(log, mdflabel::SKY_TIP_AZIMUTH, double(Mdf.SkyTipAzimuth));
    MdfLogLine(log, mdflabel::SKY_TIP_PERIODE, Mdf.SkyTipPeriode);
    MdfLogLine(log, mdflabel::SKY_TIP_REFERENCE, Mdf.SkyTipReference);
    for (int k = 0; k < 12; ++k)
        MdfLogLine(log, mdflabel::SKY_TIP_SWITCHES[k], *SkyTipSwitches(k));
    for (int k = 0; k < 4; ++k)
        MdfLogLine(log, mdflabel::MA_THRESHOLDS[k], double(MaThresholds(k)[0]),
                   double(MaThresholds(k)[1]));
}
