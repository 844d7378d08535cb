// Each part of one uploaded definition: taken from its frame or message, checked, then written
// in the file layout of a definition and logged with the labels of the decoding log (fields
// without a label of their own are logged under their names; two-instrument words as the host
// sent them).
#include "hostlink/mdf_upload.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"
#include <cstring>

namespace {

// A single frame whose fields all arrived.
int32_t Complete(const UploadCursor& cursor) {
    // Short is never cleared while fields are being taken, so one check after the last take covers
    // the whole frame, and callers need not test field by field.
    return cursor.Short ? 0 : 1;
}

// The label doubles as the format string, so it needs a conversion that fits an int, as in
// "ScanSyncPeriod: %d".
void WriteLoggedInt(MdfUpload& upload, const char* label, int32_t value) {
    WriteUploadInt(upload, value);
    MdfLogLine(upload.Log, label, value);
}

// The file gets the four bytes of the float; the widening to double is for the log alone.
void WriteLoggedFloat(MdfUpload& upload, const char* label, float value) {
    WriteUploadFloat(upload, value);
    MdfLogLine(upload.Log, label, double(value));
}

// Only the log reduces the value to one of two texts. The file keeps the number exactly as the
// host sent it.
void WriteYesNo(MdfUpload& upload, int32_t value, const char* yes, const char* no) {
    WriteUploadInt(upload, value);
    MdfLogYesNo(upload.Log, value, yes, no);
}

// Expects four pairs and four labels, each label formatting two doubles. The file gets the eight
// floats pair by pair, in the order they are taken from the frame.
void WritePairs(MdfUpload& upload, const float (*pairs)[2], const char* const* labels) {
    for (int k = 0; k < 4; ++k) {
        WriteUploadFloat(upload, pairs[k][0]);
        WriteUploadFloat(upload, pairs[k][1]);
        MdfLogLine(upload.Log, labels[k], double(pairs[k][0]), double(pairs[k][1]));
    }
}

} // namespace

// Collects three frames before the first write, so a missing or short frame leaves the file
// without any piece of this part. The integration times arrive in the first frame but belong after
// the name in the file, which is why they are held in `times` until the end.
int32_t UploadProductsAndName(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    int32_t products[MDF_PRODUCTS];
    int32_t times[MDF_PRODUCTS] = {};
    for (int32_t& p : products)
        p = TakeInt(c);
    // A time is on the link only for a product that HasIntegrationTime accepts. The write loop
    // below must use the same test, otherwise the times in the file no longer match the product
    // words.
    for (int i = 0; i < MDF_PRODUCTS; ++i)
        if (HasIntegrationTime(i, products[i])) times[i] = TakeInt(c);
    if (!Complete(c)) return 0;

    // Reuses the cursor and the one FrameBuffer, so everything needed from the previous frame must
    // have been copied out by now.
    if (!ReceiveUploadFrame(c)) return 0;
    int32_t sync[3];
    for (int32_t& v : sync)
        v = TakeInt(c);
    if (!Complete(c)) return 0;

    if (!ReceiveUploadFrame(c)) return 0;
    // One byte more than a frame can carry, all zero, so the name is terminated even when it fills
    // the frame.
    char name[MAX_FRAME_NAME + 1] = {};
    int32_t length = 0;
    // The name ends at a NUL, at the end of the frame or at the size limit. Testing for the end
    // first keeps TakeByte from setting Short, so a name sent without its NUL is accepted and no
    // Complete check follows.
    while (!CursorAtEnd(c) && length < MAX_FRAME_NAME) {
        const int32_t b = TakeByte(c);
        if (b == 0) break;
        name[length++] = char(b);
    }

    for (int32_t p : products)
        WriteUploadInt(upload, p);
    const int32_t* p = products;
    MdfLogLine(upload.Log, mdflabel::PRODUCTS, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
               p[9], p[10], p[11], p[12]);
    WriteLoggedInt(upload, "StartRepeatMode: %d", sync[0]);
    WriteLoggedInt(upload, "ScanSyncEnabled: %d", sync[1]);
    WriteLoggedInt(upload, "ScanSyncPeriod: %d", sync[2]);
    // The stored length includes the NUL: a name of 5 characters is written as the number 6 and
    // then 6 bytes.
    WriteUploadInt(upload, length + 1);
    WriteUploadBytes(upload, name, length + 1);
    MdfLogLine(upload.Log, mdflabel::FILE_NAME, name);
    for (int i = 0; i < MDF_PRODUCTS; ++i)
        if (HasIntegrationTime(i, products[i]))
            WriteLoggedInt(upload, mdflabel::INTEGRATION_TIME[i], times[i]);
    return 1;
}

// Two fields are on the link only when the flag before them asks for it: the shift when utc is 0,
// the start time when startFlag is 1. The frame therefore has 8 fields (32 bytes) at the least and
// 10 (40 bytes) at the most, and each flag must be taken before the field it governs.
int32_t UploadTimeAndStorage(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t utc = TakeInt(c);
    const int32_t shift = utc == 0 ? TakeInt(c) : 0;
    const int32_t startFlag = TakeInt(c);
    const int32_t startTime = startFlag == 1 ? TakeInt(c) : 0;
    const int32_t smoothing = TakeInt(c);
    const float humidity = TakeFloat(c);
    const int32_t termination = TakeInt(c);
    const int32_t first = TakeInt(c);  // StopMode or FilePeriod
    const int32_t second = TakeInt(c); // Duration, StopTime or FileNameMode
    const int32_t storage = TakeInt(c);
    if (!Complete(c)) return 0;

    WriteLoggedInt(upload, mdflabel::UTC_FLAG, utc);
    if (utc == 0) WriteLoggedInt(upload, mdflabel::LOCAL_TIME_SHIFT, shift);
    WriteLoggedInt(upload, mdflabel::START_FLAG, startFlag);
    if (startFlag == 1) WriteLoggedInt(upload, mdflabel::START_TIME, startTime);
    WriteLoggedInt(upload, mdflabel::SMOOTHING_TS, smoothing);
    WriteLoggedFloat(upload, mdflabel::HUMIDITY_THRESHOLD, humidity);
    WriteLoggedInt(upload, mdflabel::TERMINATION_MODE, termination);
    // Both branches write the same two words in the same places; the termination mode, and within
    // mode 0 the stop mode, only choose the labels they are logged under.
    if (termination == 0) {
        WriteLoggedInt(upload, mdflabel::STOP_MODE, first);
        WriteLoggedInt(upload, first == 0 ? mdflabel::DURATION : mdflabel::STOP_TIME, second);
    } else {
        WriteLoggedInt(upload, mdflabel::FILE_PERIOD, first);
        WriteLoggedInt(upload, mdflabel::FILE_NAME_MODE, second);
    }
    // One word holds two settings. The file keeps it whole and the log splits it: 3 is logged as 1
    // and 1, 2 as 0 for STORE_DATA and 1 for AUTONOMOUS.
    WriteUploadInt(upload, storage);
    MdfLogLine(upload.Log, mdflabel::STORE_DATA, storage % 2);
    MdfLogLine(upload.Log, mdflabel::AUTONOMOUS, storage / 2);
    return 1;
}

// Handles two independent frames, each written as soon as it is complete. When the second one
// fails, the relative calibration is already in the file, so a result of 0 does not mean that
// nothing was written.
int32_t UploadCalibrations(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t relative = TakeInt(c);
    int32_t rel[3] = {};
    // A disabled calibration sends its flag alone (4 bytes), an enabled one three more words (16
    // bytes). The file follows the same rule.
    if (relative)
        for (int32_t& v : rel)
            v = TakeInt(c);
    if (!Complete(c)) return 0;
    WriteLoggedInt(upload, mdflabel::REL_CAL_ENABLED, relative);
    if (relative) {
        WriteLoggedInt(upload, mdflabel::REL_CAL_PERIOD, rel[0]);
        WriteLoggedInt(upload, mdflabel::REL_CAL_TRIGGER, rel[1]);
        WriteLoggedInt(upload, mdflabel::REL_CAL_INT_TIME, rel[2]);
    }

    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t noise = TakeInt(c);
    int32_t values[5] = {};
    // Same scheme with five words: 4 bytes when disabled, 24 when enabled.
    if (noise)
        for (int32_t& v : values)
            v = TakeInt(c);
    if (!Complete(c)) return 0;
    WriteLoggedInt(upload, mdflabel::NOISE_CAL_ENABLED, noise);
    if (noise) {
        WriteLoggedInt(upload, mdflabel::NOISE_CAL_PERIOD, values[0]);
        WriteLoggedInt(upload, mdflabel::NOISE_CAL_TRIGGER, values[1]);
        WriteLoggedInt(upload, mdflabel::NOISE_CAL_LOG_FILE, values[2]);
        WriteLoggedInt(upload, mdflabel::NOISE_CAL_RECEIVER1, values[3]);
        WriteLoggedInt(upload, mdflabel::NOISE_CAL_RECEIVER2, values[4]);
    }
    return 1;
}

// Must run before UploadRecording, which relies on the SkyTipEnabled value stored here to know its
// own frame layout. All fields are taken and checked before the first write.
int32_t UploadSkyTipping(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t enabled = TakeInt(c);
    int32_t bands[2] = {};
    int32_t count = 0;
    float angles[MAX_FRAME_FLOATS] = {};
    float azimuth = 0.0f;
    int32_t code = 0;
    int32_t reference = 0;
    int32_t switches[12] = {};
    float thresholds[4][2] = {};
    if (enabled) {
        bands[0] = TakeInt(c);
        bands[1] = TakeInt(c);
        // If the frame has already ended this is 0, which passes the range check; the Complete
        // check below then rejects the frame.
        count = TakeInt(c);
        // More angles than a frame holds cannot have arrived.
        if (count < 0 || count > MAX_FRAME_FLOATS) return 0;
        for (int32_t k = 0; k < count; ++k)
            angles[k] = TakeFloat(c);
        azimuth = TakeFloat(c);
        code = TakeInt(c);
        reference = TakeInt(c);
        for (int32_t& v : switches)
            v = TakeInt(c);
        for (auto& pair : thresholds) {
            pair[0] = TakeFloat(c);
            pair[1] = TakeFloat(c);
        }
    }
    if (!Complete(c)) return 0;
    // Stored for the disabled case too, and only once the frame is known to be complete. A
    // disabled sky tip puts nothing but this one word in the file.
    upload.SkyTipEnabled = enabled;
    WriteLoggedInt(upload, mdflabel::SKY_TIP_ENABLED, enabled);
    if (!enabled) return 1;
    WriteLoggedInt(upload, mdflabel::SKY_TIP_BAND1, bands[0]);
    WriteLoggedInt(upload, mdflabel::SKY_TIP_BAND2, bands[1]);
    WriteLoggedInt(upload, mdflabel::SKY_TIP_ANGLE_COUNT, count);
    // The file gets every angle, the log only the first and the last. With a count of 0 both
    // logged values come from the zeroed angles[0].
    for (int32_t k = 0; k < count; ++k)
        WriteUploadFloat(upload, angles[k]);
    MdfLogLine(upload.Log, mdflabel::SKY_TIP_ANGLES, double(angles[0]),
               double(angles[count > 0 ? count - 1 : 0]));
    WriteLoggedFloat(upload, mdflabel::SKY_TIP_AZIMUTH, azimuth);
    // Logged as the decoding log shows them: the period the code stands for, the reference
    // the word selects. A code without a period is logged as it came.
    WriteUploadInt(upload, code);
    if (SkyTipPeriodOfCode(code) > 0)
        MdfLogLine(upload.Log, mdflabel::SKY_TIP_PERIODE, SkyTipPeriodOfCode(code));
    else
        MdfLogLine(upload.Log, "SkyTipPeriodCode: %d", code);
    WriteUploadInt(upload, reference);
    // The log shows the inverse of the word: 0 is logged as 1, anything else as 0. The file keeps
    // the word itself.
    MdfLogLine(upload.Log, mdflabel::SKY_TIP_REFERENCE, reference == 0 ? 1 : 0);
    for (int k = 0; k < 12; ++k)
        WriteLoggedInt(upload, mdflabel::SKY_TIP_SWITCHES[k], switches[k]);
    WritePairs(upload, thresholds, mdflabel::MA_THRESHOLDS);
    return 1;
}

// A fixed layout of three words, so any frame under 12 bytes fails.
int32_t UploadRepeatAndBoundaryPeriod(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t repeat = TakeInt(c);
    const int32_t smoothing = TakeInt(c);
    const int32_t period = TakeInt(c);
    if (!Complete(c)) return 0;
    WriteLoggedInt(upload, "StopRepeatMode: %d", repeat);
    WriteLoggedInt(upload, mdflabel::SMOOTHING_HS, smoothing);
    WriteLoggedInt(upload, mdflabel::TPBL_PERIODE, period);
    return 1;
}

// Nothing in this frame tells whether the thresholds are present; that follows from SkyTipEnabled,
// set by UploadSkyTipping. A wrong value there would shift all fields after the first by 32 bytes.
// With sky tip and averager both off the frame has 9 fields (36 bytes), with both on 18 (72
// bytes).
int32_t UploadRecording(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t voltages = TakeInt(c);
    float thresholds[4][2] = {};
    if (upload.SkyTipEnabled)
        for (auto& pair : thresholds) {
            pair[0] = TakeFloat(c);
            pair[1] = TakeFloat(c);
        }
    const float irrElevation = TakeFloat(c);
    const int32_t coupling = TakeInt(c);
    const int32_t averager = TakeInt(c);
    // The depth is on the link and in the file only when the averager is on.
    const int32_t depth = averager ? TakeInt(c) : 0;
    int32_t flags[5]; // quality, interferences, rain, blower, night
    for (int32_t& v : flags)
        v = TakeInt(c);
    if (!Complete(c)) return 0;

    WriteYesNo(upload, voltages, mdflabel::DETECTOR_VOLTAGE_YES, mdflabel::DETECTOR_VOLTAGE_NO);
    if (upload.SkyTipEnabled) WritePairs(upload, thresholds, mdflabel::SL_THRESHOLDS);
    WriteLoggedFloat(upload, mdflabel::CONST_IRR_ELEVATION, irrElevation);
    WriteYesNo(upload, coupling, mdflabel::IRR_COUPLING_YES, mdflabel::IRR_COUPLING_NO);
    WriteYesNo(upload, averager, mdflabel::AVERAGER_ENABLED, mdflabel::AVERAGER_DISABLED);
    if (averager) WriteLoggedInt(upload, mdflabel::AVERAGER_DEPTH, depth);
    // Three texts are possible here, so WriteYesNo does not fit. Any value other than 1 or 2 is
    // logged as QUALITY_FLAGGED.
    WriteUploadInt(upload, flags[0]);
    MdfLogText(upload.Log, flags[0] == 1   ? mdflabel::QUALITY_LOW
                           : flags[0] == 2 ? mdflabel::QUALITY_LOW_MEDIUM
                                           : mdflabel::QUALITY_FLAGGED);
    WriteYesNo(upload, flags[1], mdflabel::INTERFERENCES_YES, mdflabel::INTERFERENCES_NO);
    WriteYesNo(upload, flags[2], mdflabel::RAIN_SKYDIP_YES, mdflabel::RAIN_SKYDIP_NO);
    WriteYesNo(upload, flags[3], mdflabel::BLOWER_YES, mdflabel::BLOWER_NO);
    WriteYesNo(upload, flags[4], mdflabel::NIGHT_SKYDIPS_YES, mdflabel::NIGHT_SKYDIPS_NO);
    return 1;
}

// The three leading fields are single bytes on the link but four-byte integers in the file. With
// 10 angles, 43 bytes are taken (3 + 40) and 52 written (12 + 40).
int32_t UploadBoundaryLayer(MdfUpload& upload) {
    UploadCursor c;
    if (!ReceiveUploadFrame(c)) return 0;
    const int32_t humidity = TakeByte(c);
    const int32_t temperature = TakeByte(c);
    const int32_t count = TakeByte(c);
    float angles[MAX_FRAME_FLOATS] = {};
    // A byte cannot be negative, so the upper bound alone keeps the loop inside `angles`.
    if (count > MAX_FRAME_FLOATS) return 0;
    for (int32_t k = 0; k < count; ++k)
        angles[k] = TakeFloat(c);
    if (!Complete(c)) return 0;
    WriteYesNo(upload, humidity, mdflabel::BL_HUMIDITY_YES, mdflabel::BL_HUMIDITY_NO);
    WriteYesNo(upload, temperature, mdflabel::BL_TEMPERATURE_YES, mdflabel::BL_TEMPERATURE_NO);
    WriteLoggedInt(upload, mdflabel::BL_ANGLE_COUNT, count);
    for (int32_t k = 0; k < count; ++k)
        WriteUploadFloat(upload, angles[k]);
    if (count > 0) MdfLogLine(upload.Log, "BlScanAngles: %5.1f,...", double(angles[0]));
    return 1;
}
