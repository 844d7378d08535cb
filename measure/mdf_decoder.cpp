/*
 * Decodes one numbered definition file from front to back into the shared Mdf, with an optional
 * text log beside it. DecodeMdf opens the file and hands a single MdfReader from step to step, so
 * each step starts where the one before it stopped. Whether a field is present often depends on a
 * value decoded earlier, which makes the order of calls and of reads part of the file format. Mdf
 * is not cleared first: fields that the file leaves out keep what they held.
 */
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/positioner.h"
#include "measure/mdf_decode_parts.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"

namespace {

constexpr const char* DECODING_LOG_PATH = "C:\\QRV\\QRVDATA\\COM_READ.LOG";

void DecodeHeader(MdfReader& reader, std::FILE* log) {
    // The products come first because they decide further down which integration times the file
    // contains.
    ReadMdfInts(reader, Mdf.Products, MDF_PRODUCTS);
    const int32_t* p = Mdf.Products;
    MdfLogLine(log, mdflabel::PRODUCTS, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
               p[10], p[11], p[12]);
    ReadMdfInt(reader, &Mdf.StartRepeatMode);
    ReadMdfInt(reader, &Mdf.ScanSyncEnabled);
    ReadMdfInt(reader, &Mdf.ScanSyncPeriod);

    int32_t length = 0;
    if (ReadMdfInt(reader, &length)) {
        const int32_t kept = ClampMdfCount(length, MDF_FILE_NAME_BYTES);
        // The name is gathered in a zero-filled local array, so a file that ends in the middle of
        // it leaves the earlier name in Mdf intact.
        char name[MDF_FILE_NAME_BYTES + 1] = {};
        int32_t got = 0;
        while (got < kept && ReadMdfByte(reader, &name[got]))
            ++got;
        if (got == kept) {
            // Copying the whole array, not just the bytes read, ends the name with a zero and
            // clears the rest of a longer earlier name.
            for (int32_t i = 0; i <= MDF_FILE_NAME_BYTES; ++i)
                Mdf.DataFileName[i] = name[i];
        }
        // Bytes beyond the limit are read and dropped so that the integration times are found; a
        // name three bytes too long costs three reads here.
        for (int64_t i = 0; i < MdfSurplus(length, MDF_FILE_NAME_BYTES); ++i) {
            char c;
            if (!ReadMdfByte(reader, &c)) break;
        }
    }
    MdfLogLine(log, mdflabel::FILE_NAME, Mdf.DataFileName);

    for (int i = 0; i < MDF_PRODUCTS; ++i) {
        // A product without an integration time has no word in the file, so reading one for it
        // would shift all that follows.
        if (!HasIntegrationTime(i, Mdf.Products[i])) continue;
        ReadMdfInt(reader, &Mdf.IntegrationTimes[i]);
        MdfLogLine(log, mdflabel::INTEGRATION_TIME[i], Mdf.IntegrationTimes[i]);
    }
}

void DecodeTimeAndStorage(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.UtcFlag);
    MdfLogLine(log, mdflabel::UTC_FLAG, Mdf.UtcFlag);
    // The time shift is in the file only when the flag is 0; otherwise the next word is already
    // the start flag.
    if (Mdf.UtcFlag == 0) {
        ReadMdfInt(reader, &Mdf.LocalTimeShift);
        MdfLogLine(log, mdflabel::LOCAL_TIME_SHIFT, Mdf.LocalTimeShift);
    }
    ReadMdfInt(reader, &Mdf.StartFlag);
    MdfLogLine(log, mdflabel::START_FLAG, Mdf.StartFlag);
    if (Mdf.StartFlag == 1) {
        ReadMdfInt(reader, &Mdf.StartTime);
        MdfLogLine(log, mdflabel::START_TIME, Mdf.StartTime);
    }
    ReadMdfInt(reader, &Mdf.SmoothingTS);
    MdfLogLine(log, mdflabel::SMOOTHING_TS, Mdf.SmoothingTS);
    ReadMdfFloat(reader, &Mdf.HumidityThreshold);
    MdfLogLine(log, mdflabel::HUMIDITY_THRESHOLD, double(Mdf.HumidityThreshold));
    ReadMdfInt(reader, &Mdf.TerminationMode);
    MdfLogLine(log, mdflabel::TERMINATION_MODE, Mdf.TerminationMode);
    // Mode 0 is followed by a stop mode and then one value, a duration or a stop time. Any other
    // mode is followed by a file period and a name mode instead. The paths meet again at the
    // storage word.
    if (Mdf.TerminationMode == 0) {
        ReadMdfInt(reader, &Mdf.StopMode);
        MdfLogLine(log, mdflabel::STOP_MODE, Mdf.StopMode);
        if (Mdf.StopMode == 0) {
            ReadMdfInt(reader, &Mdf.Duration);
            MdfLogLine(log, mdflabel::DURATION, Mdf.Duration);
        } else {
            ReadMdfInt(reader, &Mdf.StopTime);
            MdfLogLine(log, mdflabel::STOP_TIME, Mdf.StopTime);
        }
    } else {
        ReadMdfInt(reader, &Mdf.FilePeriod);
        MdfLogLine(log, mdflabel::FILE_PERIOD, Mdf.FilePeriod);
        ReadMdfInt(reader, &Mdf.FileNameMode);
        MdfLogLine(log, mdflabel::FILE_NAME_MODE, Mdf.FileNameMode);
    }
    int32_t storage = 0;
    if (ReadMdfInt(reader, &storage)) {
        // One word carries two settings: 1 means store only, 2 autonomous only, and 3 sets both to
        // 1.
        Mdf.StoreData = storage % 2;
        Mdf.AutonomousOperation = storage / 2;
    }
    MdfLogLine(log, mdflabel::STORE_DATA, Mdf.StoreData);
    MdfLogLine(log, mdflabel::AUTONOMOUS, Mdf.AutonomousOperation);
}

void DecodeRelativeCalibration(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.RelCalEnabled);
    // When disabled, the block is this single word, and it leaves no log line. The other
    // calibration fields in Mdf keep their earlier values.
    if (Mdf.RelCalEnabled == 0) return;
    MdfLogLine(log, mdflabel::REL_CAL_ENABLED, Mdf.RelCalEnabled);
    ReadMdfInt(reader, &Mdf.RelCalPeriod);
    MdfLogLine(log, mdflabel::REL_CAL_PERIOD, Mdf.RelCalPeriod);
    ReadMdfInt(reader, &Mdf.RelCalTriggerMode);
    MdfLogLine(log, mdflabel::REL_CAL_TRIGGER, Mdf.RelCalTriggerMode);
    ReadMdfInt(reader, &Mdf.RelCalIntTime);
    MdfLogLine(log, mdflabel::REL_CAL_INT_TIME, Mdf.RelCalIntTime);
}

void DecodeNoiseCalibration(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.NoiseCalEnabled);
    MdfLogLine(log, mdflabel::NOISE_CAL_ENABLED, Mdf.NoiseCalEnabled);
    // The block ends here when disabled, as for the relative calibration, but the flag itself has
    // been logged by now.
    if (Mdf.NoiseCalEnabled == 0) return;
    ReadMdfInt(reader, &Mdf.NoiseCalPeriod);
    MdfLogLine(log, mdflabel::NOISE_CAL_PERIOD, Mdf.NoiseCalPeriod);
    ReadMdfInt(reader, &Mdf.NoiseCalTriggerMode);
    MdfLogLine(log, mdflabel::NOISE_CAL_TRIGGER, Mdf.NoiseCalTriggerMode);
    ReadMdfInt(reader, &Mdf.NoiseCalLogFile);
    MdfLogLine(log, mdflabel::NOISE_CAL_LOG_FILE, Mdf.NoiseCalLogFile);
    int32_t word = 0;
    // Each receiver word covers both instruments, and just this instrument's share is kept. If the
    // word cannot be read, the earlier flag stays.
    if (ReadMdfInt(reader, &word)) Mdf.NoiseCalReceiver1 = OwnInstrumentFlag(word);
    MdfLogLine(log, mdflabel::NOISE_CAL_RECEIVER1, Mdf.NoiseCalReceiver1);
    if (ReadMdfInt(reader, &word)) Mdf.NoiseCalReceiver2 = OwnInstrumentFlag(word);
    MdfLogLine(log, mdflabel::NOISE_CAL_RECEIVER2, Mdf.NoiseCalReceiver2);
}

void DecodeSkyTipAndBoundaryPeriod(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.SkyTipEnabled);
    MdfLogLine(log, mdflabel::SKY_TIP_ENABLED, Mdf.SkyTipEnabled);
    // The block is in the file only when sky tipping is enabled. DecodeRecording tests the same
    // flag for its thresholds, so it must not change in between.
    if (Mdf.SkyTipEnabled) DecodeSkyTipBlock(reader);
    ReadMdfInt(reader, &Mdf.StopRepeatMode);
    ReadMdfInt(reader, &Mdf.SmoothingHS);
    MdfLogLine(log, mdflabel::SMOOTHING_HS, Mdf.SmoothingHS);
    ReadMdfInt(reader, &Mdf.TpblPeriode);
    MdfLogLine(log, mdflabel::TPBL_PERIODE, Mdf.TpblPeriode);
    // The sky tipping lines are logged after the smoothing and TpblPeriode lines, although their
    // values were read before them.
    if (Mdf.SkyTipEnabled) LogSkyTipBlock(log);
}

void LogFloatPair(std::FILE* log, const char* label, const float pair[2]) {
    MdfLogLine(log, label, double(pair[0]), double(pair[1]));
}

void DecodeRecording(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.DetectorVoltageRecording);
    // This replaces the product entry read in the header. The product line already in the log
    // still shows the header's value.
    Mdf.Products[PRODUCT_LV0] = Mdf.DetectorVoltageRecording;
    MdfLogYesNo(log, Mdf.DetectorVoltageRecording, mdflabel::DETECTOR_VOLTAGE_YES,
                mdflabel::DETECTOR_VOLTAGE_NO);
    if (Mdf.SkyTipEnabled) {
        // The order of these pointers is the order of the pairs in the file and must match the
        // labels in mdflabel::SL_THRESHOLDS.
        float* thresholds[4] = {Mdf.SLZenitThresh, Mdf.SLVariaThresh, Mdf.SLChiThresh,
                                Mdf.SLCorrThresh};
        for (int k = 0; k < 4; ++k) {
            ReadMdfFloats(reader, thresholds[k], 2);
            LogFloatPair(log, mdflabel::SL_THRESHOLDS[k], thresholds[k]);
        }
    }
    ReadMdfFloat(reader, &Mdf.ConstIrrElevation);
    // With IrrMotorDrive at 0 the configured elevation also becomes the positioner's current
    // angle, so decoding a file changes state outside Mdf.
    if (HwConfig.IrrMotorDrive == 0) Positioner.CurrentIrrAngle = Mdf.ConstIrrElevation;
    MdfLogLine(log, mdflabel::CONST_IRR_ELEVATION, double(Mdf.ConstIrrElevation));
    ReadMdfInt(reader, &Mdf.IrrMirrorEnabled);
    MdfLogYesNo(log, Mdf.IrrMirrorEnabled, mdflabel::IRR_COUPLING_YES, mdflabel::IRR_COUPLING_NO);
    ReadMdfInt(reader, &Mdf.SkyTipAverager);
    MdfLogYesNo(log, Mdf.SkyTipAverager, mdflabel::AVERAGER_ENABLED, mdflabel::AVERAGER_DISABLED);
    if (Mdf.SkyTipAverager) {
        ReadMdfInt(reader, &Mdf.AveragerDepth);
        MdfLogLine(log, mdflabel::AVERAGER_DEPTH, Mdf.AveragerDepth);
    }
    ReadMdfInt(reader, &Mdf.DataQualityManagement);
    // Only 1 and 2 have labels of their own; any other value, 0 included, is logged as
    // QUALITY_FLAGGED.
    MdfLogText(log, Mdf.DataQualityManagement == 1   ? mdflabel::QUALITY_LOW
                    : Mdf.DataQualityManagement == 2 ? mdflabel::QUALITY_LOW_MEDIUM
                                                     : mdflabel::QUALITY_FLAGGED);
    ReadMdfInt(reader, &Mdf.RemoveInterferences);
    MdfLogYesNo(log, Mdf.RemoveInterferences, mdflabel::INTERFERENCES_YES,
                mdflabel::INTERFERENCES_NO);
    ReadMdfInt(reader, &Mdf.SkydipByRainflag);
    MdfLogYesNo(log, Mdf.SkydipByRainflag, mdflabel::RAIN_SKYDIP_YES, mdflabel::RAIN_SKYDIP_NO);
    ReadMdfInt(reader, &Mdf.BlowerAlwaysOn);
    MdfLogYesNo(log, Mdf.BlowerAlwaysOn, mdflabel::BLOWER_YES, mdflabel::BLOWER_NO);
    ReadMdfInt(reader, &Mdf.SkydipsOnlyAtNight);
    MdfLogYesNo(log, Mdf.SkydipsOnlyAtNight, mdflabel::NIGHT_SKYDIPS_YES,
                mdflabel::NIGHT_SKYDIPS_NO);
}

// One NUL-terminated name, byte by byte; characters beyond the slot are passed over.
void ReadRetrievalName(MdfReader& reader, char* slot) {
    int32_t stored = 0;
    char c = 0;
    while (ReadMdfByte(reader, &c) && c != '\0') {
        // One byte of the slot is held back for the closing NUL. Reading goes on when the slot is
        // full, because the NUL in the file is the only mark of where the next name begins.
        if (stored < MDF_RETRIEVAL_NAME_BYTES - 1) slot[stored++] = c;
    }
    // This also closes a name cut short by the end of the file, and makes an empty name an empty
    // string.
    slot[stored] = '\0';
}

// Names have no length in front, so one can be passed over only by reading up to its NUL.
void PassRetrievalName(MdfReader& reader) {
    char c = 0;
    while (ReadMdfByte(reader, &c) && c != '\0') {
    }
}

void DecodeRetrievals(MdfReader& reader, std::FILE* log) {
    int32_t count = 0;
    if (ReadMdfInt(reader, &count)) {
        Mdf.RetrievalCount = ClampMdfCount(count, MDF_MAX_RETRIEVALS);
        // If the file ends early, the remaining slots keep their earlier names while
        // RetrievalCount stays at the announced number.
        for (int32_t i = 0; i < Mdf.RetrievalCount && !reader.Ended; ++i)
            ReadRetrievalName(reader, Mdf.RetrievalNames[i]);
        // The surplus counts whole names here, not words or bytes as elsewhere.
        for (int64_t i = 0; i < MdfSurplus(count, MDF_MAX_RETRIEVALS) && !reader.Ended; ++i)
            PassRetrievalName(reader);
    }
    MdfLogLine(log, mdflabel::RETRIEVAL_COUNT, Mdf.RetrievalCount);
    for (int32_t i = 0; i < Mdf.RetrievalCount; ++i)
        MdfLogLine(log, mdflabel::RETRIEVAL, i + 1, Mdf.RetrievalNames[i]);
}

void DecodeBoundaryLayer(MdfReader& reader, std::FILE* log) {
    ReadMdfInt(reader, &Mdf.BlHumidityRetrieval);
    MdfLogYesNo(log, Mdf.BlHumidityRetrieval, mdflabel::BL_HUMIDITY_YES, mdflabel::BL_HUMIDITY_NO);
    ReadMdfInt(reader, &Mdf.BlTemperatureRetrieval);
    MdfLogYesNo(log, Mdf.BlTemperatureRetrieval, mdflabel::BL_TEMPERATURE_YES,
                mdflabel::BL_TEMPERATURE_NO);
    int32_t count = 0;
    if (ReadMdfInt(reader, &count)) {
        // Surplus angles need no skipping, because DecodeMdf reads nothing after this block. A
        // field added behind it would need the skip.
        Mdf.BlScanAngleCount = ClampMdfCount(count, MDF_MAX_BL_ANGLES);
        ReadMdfFloats(reader, Mdf.BlScanAngles, Mdf.BlScanAngleCount);
    }
    MdfLogLine(log, mdflabel::BL_ANGLE_COUNT, Mdf.BlScanAngleCount);
}

} // namespace

int32_t OwnInstrumentFlag(int32_t word) {
    // Word 1 gives 1 when Hierarchy is 0 and 0 otherwise, word 2 gives the reverse, and word 3
    // gives 1 to both.
    return State.Hierarchy == 0 ? word % 2 : word / 2;
}

// A result of 1 means that the file could be opened, not that every field was found. On 0, neither
// Mdf nor the log has been touched.
int32_t DecodeMdf(int n) {
    // The size must match the limit of 32 that MdfPath writes up to.
    char path[32];
    MdfPath(n, path);
    std::FILE* file = FileOpen(path, "rb");
    if (!file) return 0;
    // The log is emptied on opening, so it describes the latest decoding only. If it cannot be
    // opened, log is null and decoding goes on without it.
    std::FILE* log = State.LoggingEnabled ? FileOpen(DECODING_LOG_PATH, "w+b") : nullptr;
    MdfReader reader;
    reader.File = file;

    DecodeHeader(reader, log);
    DecodeTimeAndStorage(reader, log);
    // The scan mode must be in Mdf before the next call, which takes its branch from it.
    ReadMdfInt(reader, &Mdf.ScanMode);
    DecodeScanBlock(reader, log);
    DecodeRelativeCalibration(reader, log);
    DecodeNoiseCalibration(reader, log);
    DecodeSkyTipAndBoundaryPeriod(reader, log);
    ReadMdfInt(reader, &Mdf.TmrFlag);
    MdfLogLine(log, mdflabel::TMR_FLAG, Mdf.TmrFlag);
    // The table block is in the file only for this flag value; for others the recording settings
    // follow at once.
    if (Mdf.TmrFlag == TMR_BLOCK_PRESENT) DecodeTmrBlock(reader, log);
    DecodeRecording(reader, log);
    DecodeRetrievals(reader, log);
    DecodeBoundaryLayer(reader, log);

    FileClose(file);
    MdfLogText(log, mdflabel::CLOSED);
    if (log) FileClose(log);
    return 1;
}
