// The segmented parts of one uploaded definition: the scan definition, the Tmr model and the
// retrieval list. A message is used as far as it arrived; the scan and Tmr blocks have the
// file layout on the link and are written as they came.
#include "hostlink/mdf_upload.h"
#include "hostlink/wire_values.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"

namespace {

// The 4-byte field at index `word` of the message, 0 beyond what arrived.
int32_t IntAt(const UploadCursor& c, int64_t word) {
    if (word < 0 || word >= c.Length / 4) return 0;
    return GetInt32(c.Data, int32_t(4 * word));
}

double FloatAt(const UploadCursor& c, int64_t word) {
    if (word < 0 || word >= c.Length / 4) return 0.0;
    return double(GetFloat(c.Data, int32_t(4 * word)));
}

// A count read from the message, as far as it matters for finding later fields: entries
// beyond the message's words cannot have arrived, so the count is capped there and the
// positions computed from it cannot overflow.
int64_t Count(const UploadCursor& c, int32_t n) {
    const int64_t words = c.Length / 4 + 1;
    return n < 0 ? 0 : n < words ? n : words;
}

void LogGeneralScan(std::FILE* log, const UploadCursor& c) {
    const int64_t scans = Count(c, IntAt(c, 1));
    MdfLogText(log, mdflabel::MODE_GENERAL);
    MdfLogLine(log, mdflabel::SCAN_COUNT, IntAt(c, 1));
    const char* const tables[6] = {mdflabel::SCAN_START_ELEVATION, mdflabel::SCAN_STOP_ELEVATION,
                                   mdflabel::SCAN_ELEVATION_STEP,  mdflabel::SCAN_START_AZIMUTH,
                                   mdflabel::SCAN_STOP_AZIMUTH,    mdflabel::SCAN_AZIMUTH_STEP};
    for (int k = 0; k < 6; ++k)
        MdfLogLine(log, tables[k], FloatAt(c, 2 + k * scans));
    MdfLogLine(log, mdflabel::SCAN_SAMPLES, IntAt(c, 2 + 6 * scans));
    const int64_t framesAt = 2 + 7 * scans;
    const int64_t frames = Count(c, IntAt(c, framesAt));
    MdfLogLine(log, mdflabel::FRAME_COUNT, IntAt(c, framesAt));
    MdfLogLine(log, mdflabel::FRAME_START, IntAt(c, framesAt + 1));
    MdfLogLine(log, mdflabel::FRAME_STOP, IntAt(c, framesAt + 1 + frames));
    MdfLogLine(log, mdflabel::FRAME_REPETITIONS, IntAt(c, framesAt + 1 + 2 * frames));
}

void LogSatelliteTracking(std::FILE* log, const UploadCursor& c) {
    MdfLogText(log, mdflabel::MODE_SATELLITE);
    MdfLogLine(log, "SatTrackPeriod: %d", IntAt(c, 1));
    MdfLogLine(log, "SatStartAtOnce: %d", IntAt(c, 2));
    MdfLogLine(log, "SatPrn: %d", IntAt(c, 3));
    MdfLogLine(log, "SatAllVisible: %d", IntAt(c, 4));
    MdfLogLine(log, "SatMinElevation: %5.1f", FloatAt(c, 5));
    MdfLogLine(log, "SatAzimuthMin: %5.1f", FloatAt(c, 6));
    MdfLogLine(log, "SatAzimuthMax: %5.1f", FloatAt(c, 7));
    MdfLogLine(log, "SatReserved: %5.1f", FloatAt(c, 8));
    MdfLogLine(log, "SatExternalTrigger: %d", IntAt(c, 9));
}

void LogAstroTracking(std::FILE* log, const UploadCursor& c) {
    MdfLogText(log, mdflabel::MODE_ASTRO);
    MdfLogLine(log, mdflabel::ASTRO_LOWEST_START, FloatAt(c, 1));
    MdfLogLine(log, mdflabel::ASTRO_LOWEST_STOP, FloatAt(c, 2));
    // Whole-number division, for the log only: 150 is shown as 2, while the file keeps 150.
    MdfLogLine(log, mdflabel::ASTRO_CAL_INTERVAL, IntAt(c, 3) / 60);
    MdfLogLine(log, mdflabel::ASTRO_START_BY_SUN, IntAt(c, 4));
    MdfLogLine(log, mdflabel::ASTRO_STOP_BY_SUN, IntAt(c, 5));
    MdfLogLine(log, mdflabel::ASTRO_OBJECT, IntAt(c, 6));
    MdfLogLine(log, mdflabel::FIXED_STAR_RA, FloatAt(c, 7));
    MdfLogLine(log, mdflabel::FIXED_STAR_DEC, FloatAt(c, 8));
    MdfLogLine(log, mdflabel::ON_OFF_OFFSET, FloatAt(c, 9));
    MdfLogLine(log, mdflabel::ON_OFF_ENABLED, IntAt(c, 10));
}

// One coefficient table's log lines: the first and last value of each angle node's row, for
// the nodes the tables can hold.
void LogTmrTables(std::FILE* log, const UploadCursor& c, const char* label, int64_t first,
                  int64_t frequencies, int64_t angles) {
    // Bounds the logging loop whatever count the message claims. The table offsets below still use
    // the full angle count, since that is how the data is spaced.
    const int64_t shownAngles = angles < TMR_MAX_ANGLES ? angles : TMR_MAX_ANGLES;
    for (int l = 0; l < TMR_TABLES; ++l) {
        const int64_t table = first + l * frequencies * angles;
        for (int64_t h = 0; h < shownAngles; ++h) {
            // A row holds one value per frequency, and rows and tables follow without gaps. With
            // first 20, 7 frequencies and 5 angles, row 2 of table 1 starts at word 20 + 35 + 14 =
            // 69 and ends at 75.
            const int64_t row = table + h * frequencies;
            MdfLogLine(log, label, l, FloatAt(c, row),
                       FloatAt(c, row + (frequencies > 0 ? frequencies - 1 : 0)));
        }
    }
}

void LogTmrModel(std::FILE* log, const UploadCursor& c) {
    MdfLogLine(log, mdflabel::TMR_FLAG, IntAt(c, 0));
    if (IntAt(c, 0) != TMR_BLOCK_PRESENT) return;
    const int64_t frequencies = Count(c, IntAt(c, 1));
    const int64_t angles = Count(c, IntAt(c, 2));
    const int32_t type = IntAt(c, 3);
    MdfLogLine(log, mdflabel::F_ANZ_TMR, IntAt(c, 1));
    MdfLogLine(log, mdflabel::ANG_ANZ_TMR, IntAt(c, 2));
    MdfLogLine(log, mdflabel::RET_TYPE_TMR, type);
    MdfLogLine(log, mdflabel::F_TMR, FloatAt(c, 4));
    MdfLogLine(log, mdflabel::ANGS_TMR, FloatAt(c, 4 + frequencies));
    const int64_t offsets = 4 + frequencies + angles;
    MdfLogLine(log, mdflabel::OFFSET_TMR, FloatAt(c, offsets));
    const int64_t tableSize = frequencies * angles;
    LogTmrTables(log, c, mdflabel::SENSOR_L_TMR, offsets + tableSize, frequencies, angles);
    if (type == 1)
        LogTmrTables(log, c, mdflabel::SENSOR_Q_TMR, offsets + 4 * tableSize, frequencies, angles);
}

} // namespace

// The message is written before it is interpreted, so the mode decides only the log lines. It
// returns 1 even when little or nothing arrived; an empty message writes no bytes and is logged as
// mode 0.
int32_t UploadScanDefinition(MdfUpload& upload) {
    UploadCursor c;
    ReceiveUploadMessage(c);
    WriteUploadBytes(upload, c.Data, c.Length);
    switch (IntAt(c, 0)) {
    case SCAN_CONSTANT_ANGLE:
        MdfLogText(upload.Log, mdflabel::MODE_CONSTANT);
        MdfLogLine(upload.Log, mdflabel::CONSTANT_ANGLE, FloatAt(c, 1));
        break;
    case SCAN_GENERAL:
        LogGeneralScan(upload.Log, c);
        break;
    case SCAN_SATELLITE:
        LogSatelliteTracking(upload.Log, c);
        break;
    case SCAN_ASTRO:
        LogAstroTracking(upload.Log, c);
        break;
    // A mode without a layout here is still in the file in full; the log shows just its number.
    default:
        MdfLogLine(upload.Log, "ScanMode: %d", IntAt(c, 0));
        break;
    }
    return 1;
}

int32_t UploadTmrModel(MdfUpload& upload) {
    UploadCursor c;
    ReceiveUploadMessage(c);
    WriteUploadBytes(upload, c.Data, c.Length);
    LogTmrModel(upload.Log, c);
    return 1;
}

// Count byte, then the names with their NULs; the file holds the count as an int32. A name
// cut off by the end of the message is closed with a NUL.
int32_t UploadRetrievals(MdfUpload& upload) {
    UploadCursor c;
    ReceiveUploadMessage(c);
    // An empty message counts as no retrievals, so the loop never touches the buffer.
    const int32_t count = c.Length > 0 ? c.Data[0] : 0;
    WriteUploadInt(upload, count);
    MdfLogLine(upload.Log, mdflabel::RETRIEVAL_COUNT, count);
    int32_t at = 1;
    // Runs for the announced count even if the message ends early: each missing name becomes a
    // lone NUL, so the number of strings in the file matches the count written above.
    for (int32_t i = 0; i < count; ++i) {
        int32_t end = at;
        // The length is tested before the byte is read, which keeps the search inside the message.
        while (end < c.Length && c.Data[end] != 0)
            ++end;
        WriteUploadBytes(upload, c.Data + at, end - at);
        const char nul = 0;
        WriteUploadBytes(upload, &nul, 1);
        // The length is given explicitly because a cut-off name has no NUL behind it in the
        // buffer.
        MdfLogLine(upload.Log, "Retrieval #%d: %.*s", i + 1, int(end - at),
                   reinterpret_cast<const char*>(c.Data + at));
        // Steps over the NUL, or stays at the end of the message, so that the remaining names come
        // out empty.
        at = end < c.Length ? end + 1 : end;
    }
    return 1;
}
