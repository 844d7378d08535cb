/*
 * Reads a block of coefficient tables: the counts, the two node lists, the offset table, the
 * SensorLTmr tables and, for one retrieval type, the SensorQTmr tables. The file's own counts
 * decide how much is read, the limited counts in Mdf how much is stored. Both are needed to the
 * end of the block, since each table repeats the file's full dimensions.
 */
#include "measure/mdf_decode_parts.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"

namespace {

// One coefficient table as the file holds it (angles x frequencies of the file's counts, entry
// n*frequencies+i); only the nodes within the kept counts are stored, at n*FAnzTmr+i.
void ReadTmrTable(MdfReader& reader, float* table, int32_t fileFrequencies, int32_t fileAngles) {
    // Testing Ended in both loops stops the work once the file runs out, however large the counts
    // are.
    for (int64_t n = 0; n < fileAngles && !reader.Ended; ++n) {
        for (int64_t i = 0; i < fileFrequencies && !reader.Ended; ++i) {
            float value;
            if (!ReadMdfFloat(reader, &value)) break;
            // The row length changes from the file's to the kept one. With 5 frequencies in the
            // file and 3 kept, n = 2 and i = 1 is file entry 11 and goes to index 7; i = 3 is read
            // and dropped.
            if (n < Mdf.AngAnzTmr && i < Mdf.FAnzTmr) table[n * Mdf.FAnzTmr + i] = value;
        }
    }
}

void LogTmrTables(std::FILE* log, const char* label, float (*tables)[TMR_MAX_COEFFICIENTS]) {
    for (int l = 0; l < TMR_TABLES; ++l) {
        for (int32_t h = 0; h < Mdf.AngAnzTmr; ++h) {
            // Rows are FAnzTmr entries apart, as ReadTmrTable packed them; each gives one log line
            // with its first and last value.
            const float* row = &tables[l][h * Mdf.FAnzTmr];
            const int32_t last = Mdf.FAnzTmr > 0 ? Mdf.FAnzTmr - 1 : 0;
            MdfLogLine(log, label, l, double(row[0]), double(row[last]));
        }
    }
}

} // namespace

void DecodeTmrBlock(MdfReader& reader, std::FILE* log) {
    // The file's counts start at zero, so a count that was not read makes the table loops do
    // nothing.
    int32_t frequencies = 0;
    int32_t angles = 0;
    if (ReadMdfInt(reader, &frequencies))
        Mdf.FAnzTmr = ClampMdfCount(frequencies, TMR_MAX_FREQUENCIES);
    if (ReadMdfInt(reader, &angles)) Mdf.AngAnzTmr = ClampMdfCount(angles, TMR_MAX_ANGLES);
    ReadMdfInt(reader, &Mdf.RetTypeTmr);
    MdfLogLine(log, mdflabel::F_ANZ_TMR, Mdf.FAnzTmr);
    MdfLogLine(log, mdflabel::ANG_ANZ_TMR, Mdf.AngAnzTmr);
    MdfLogLine(log, mdflabel::RET_TYPE_TMR, Mdf.RetTypeTmr);

    ReadMdfFloats(reader, Mdf.FTmr, Mdf.FAnzTmr);
    // The surplus frequencies must be skipped here, before the angles are read, because they lie
    // between the two lists.
    SkipMdfWords(reader, MdfSurplus(frequencies, TMR_MAX_FREQUENCIES));
    ReadMdfFloats(reader, Mdf.AngsTmr, Mdf.AngAnzTmr);
    SkipMdfWords(reader, MdfSurplus(angles, TMR_MAX_ANGLES));
    ReadTmrTable(reader, Mdf.OffsetTmr, frequencies, angles);
    for (int l = 0; l < TMR_TABLES; ++l)
        ReadTmrTable(reader, Mdf.SensorLTmr[l], frequencies, angles);
    // These tables are in the file only for type 1. The log below uses the same test, so it does
    // not show old contents for other types.
    if (Mdf.RetTypeTmr == 1)
        for (int l = 0; l < TMR_TABLES; ++l)
            ReadTmrTable(reader, Mdf.SensorQTmr[l], frequencies, angles);

    MdfLogLine(log, mdflabel::F_TMR, double(Mdf.FTmr[0]));
    MdfLogLine(log, mdflabel::ANGS_TMR, double(Mdf.AngsTmr[0]));
    MdfLogLine(log, mdflabel::OFFSET_TMR, double(Mdf.OffsetTmr[0]));
    LogTmrTables(log, mdflabel::SENSOR_L_TMR, Mdf.SensorLTmr);
    if (Mdf.RetTypeTmr == 1) LogTmrTables(log, mdflabel::SENSOR_Q_TMR, Mdf.SensorQTmr);
}
