/*
 * Reads the part of a definition file whose layout depends on the scan mode and stores it in the
 * shared Mdf. DecodeScanBlock picks the branch from Mdf.ScanMode, which must therefore be set
 * before the call. The fields carry no tags, so the reads must follow the file's order and use up
 * every value; otherwise all later blocks would be read from the wrong place. Tables longer than
 * the Mdf arrays are cut, but their surplus is still passed over for that reason.
 */
#include "core/config/radiometer_type.h"
#include "measure/mdf_decode_parts.h"
#include "measure/mdf_labels.h"
#include "measure/mdf_log.h"
#include "measure/measurement_definition.h"
#include <cmath>

namespace {

// x = azimuth x 1000 + elevation, the elevation's sign applied to the whole. The elevation is
// taken from the azimuth before it is rounded to a float, so that 359930.0 gives 30.0 and not
// 30.006.
void SplitConstantAngle() {
    const double x = Mdf.ConstantAngle;
    // Dividing by 100 leaves tenths of a degree of azimuth before the decimal point, and the
    // elevation, if below 100, after it. For 359930.0 this is 3599.3, cut to 3599, so the azimuth
    // is 359.9 and 30.0 remains as elevation. The added 0.001 keeps a positive quotient that falls
    // just short of a whole tenth from being cut to the tenth below.
    const double azimuth = std::fabs(std::trunc(x / 100.0 + 0.001) / 10.0);
    Mdf.ConstantAzimuth = float(azimuth);
    Mdf.ConstantElevation = float((std::fabs(x) - azimuth * 1000.0) * SignOf(Mdf.ConstantAngle));
}

// A table of `count` values read into the first `kept` entries; the surplus is passed over.
void ReadFloatTable(MdfReader& reader, float* table, int32_t count, int32_t maximum) {
    // With a count of 12 and a maximum of 10, ten values are stored and two skipped, so the next
    // table starts at the right place.
    ReadMdfFloats(reader, table, ClampMdfCount(count, maximum));
    SkipMdfWords(reader, MdfSurplus(count, maximum));
}

void ReadIntTable(MdfReader& reader, int32_t* table, int32_t count, int32_t maximum) {
    ReadMdfInts(reader, table, ClampMdfCount(count, maximum));
    SkipMdfWords(reader, MdfSurplus(count, maximum));
}

void DecodeGeneralScan(MdfReader& reader, std::FILE* log) {
    MdfLogText(log, mdflabel::MODE_GENERAL);
    int32_t scans = 0;
    // If the count cannot be read, the tables are not touched and Mdf.ScanCount keeps its earlier
    // value.
    if (ReadMdfInt(reader, &scans)) {
        // Mdf gets the limited count, but the table readers below need the file's own count to
        // know how much to skip.
        Mdf.ScanCount = ClampMdfCount(scans, MDF_MAX_SCANS);
        // The file holds one whole table after another, not one scan after another: all start
        // elevations come first, then all stop elevations, and so on.
        ReadFloatTable(reader, Mdf.ScanStartElevation, scans, MDF_MAX_SCANS);
        ReadFloatTable(reader, Mdf.ScanStopElevation, scans, MDF_MAX_SCANS);
        ReadFloatTable(reader, Mdf.ScanElevationStep, scans, MDF_MAX_SCANS);
        ReadFloatTable(reader, Mdf.ScanStartAzimuth, scans, MDF_MAX_SCANS);
        ReadFloatTable(reader, Mdf.ScanStopAzimuth, scans, MDF_MAX_SCANS);
        ReadFloatTable(reader, Mdf.ScanAzimuthStep, scans, MDF_MAX_SCANS);
        ReadIntTable(reader, Mdf.ScanSamples, scans, MDF_MAX_SCANS);
    }
    // The log shows just the first entry of each table. With a count of zero that entry is
    // whatever Mdf already held.
    MdfLogLine(log, mdflabel::SCAN_COUNT, Mdf.ScanCount);
    MdfLogLine(log, mdflabel::SCAN_START_ELEVATION, double(Mdf.ScanStartElevation[0]));
    MdfLogLine(log, mdflabel::SCAN_STOP_ELEVATION, double(Mdf.ScanStopElevation[0]));
    MdfLogLine(log, mdflabel::SCAN_ELEVATION_STEP, double(Mdf.ScanElevationStep[0]));
    MdfLogLine(log, mdflabel::SCAN_START_AZIMUTH, double(Mdf.ScanStartAzimuth[0]));
    MdfLogLine(log, mdflabel::SCAN_STOP_AZIMUTH, double(Mdf.ScanStopAzimuth[0]));
    MdfLogLine(log, mdflabel::SCAN_AZIMUTH_STEP, double(Mdf.ScanAzimuthStep[0]));
    MdfLogLine(log, mdflabel::SCAN_SAMPLES, Mdf.ScanSamples[0]);

    int32_t frames = 0;
    // The frame tables follow the same pattern as the scan tables, with their own count and limit.
    if (ReadMdfInt(reader, &frames)) {
        Mdf.FrameCount = ClampMdfCount(frames, MDF_MAX_FRAMES);
        ReadIntTable(reader, Mdf.FrameStartScan, frames, MDF_MAX_FRAMES);
        ReadIntTable(reader, Mdf.FrameStopScan, frames, MDF_MAX_FRAMES);
        ReadIntTable(reader, Mdf.FrameRepetitions, frames, MDF_MAX_FRAMES);
    }
    MdfLogLine(log, mdflabel::FRAME_COUNT, Mdf.FrameCount);
    MdfLogLine(log, mdflabel::FRAME_START, Mdf.FrameStartScan[0]);
    MdfLogLine(log, mdflabel::FRAME_STOP, Mdf.FrameStopScan[0]);
    MdfLogLine(log, mdflabel::FRAME_REPETITIONS, Mdf.FrameRepetitions[0]);
}

void DecodeSatelliteTracking(MdfReader& reader, std::FILE* log) {
    MdfLogText(log, mdflabel::MODE_SATELLITE);
    // These nine values are read without log lines; the mode heading is the only trace in the log.
    // SatReservedValue has to be read too, to reach the trigger word behind it.
    ReadMdfInt(reader, &Mdf.SatTrackPeriod);
    ReadMdfInt(reader, &Mdf.SatStartAtOnce);
    ReadMdfInt(reader, &Mdf.SatPrn);
    ReadMdfInt(reader, &Mdf.SatAllVisible);
    ReadMdfFloat(reader, &Mdf.SatMinElevation);
    ReadMdfFloat(reader, &Mdf.SatAzimuthMin);
    ReadMdfFloat(reader, &Mdf.SatAzimuthMax);
    ReadMdfFloat(reader, &Mdf.SatReservedValue);
    ReadMdfInt(reader, &Mdf.SatExternalTrigger);
}

void DecodeAstroTracking(MdfReader& reader, std::FILE* log) {
    MdfLogText(log, mdflabel::MODE_ASTRO);
    ReadMdfFloat(reader, &Mdf.AstroLowestStart);
    MdfLogLine(log, mdflabel::ASTRO_LOWEST_START, double(Mdf.AstroLowestStart));
    ReadMdfFloat(reader, &Mdf.AstroLowestStop);
    MdfLogLine(log, mdflabel::ASTRO_LOWEST_STOP, double(Mdf.AstroLowestStop));
    ReadMdfInt(reader, &Mdf.AstroCalInterval);
    // The division affects the log line alone: 3600 is logged as 60, and 90 as 1, while Mdf keeps
    // the value from the file.
    MdfLogLine(log, mdflabel::ASTRO_CAL_INTERVAL, Mdf.AstroCalInterval / 60);
    ReadMdfInt(reader, &Mdf.AstroStartBySun);
    MdfLogLine(log, mdflabel::ASTRO_START_BY_SUN, Mdf.AstroStartBySun);
    ReadMdfInt(reader, &Mdf.AstroStopBySun);
    MdfLogLine(log, mdflabel::ASTRO_STOP_BY_SUN, Mdf.AstroStopBySun);
    ReadMdfInt(reader, &Mdf.AstroObject);
    MdfLogLine(log, mdflabel::ASTRO_OBJECT, Mdf.AstroObject);
    ReadMdfFloat(reader, &Mdf.FixedStarRa);
    MdfLogLine(log, mdflabel::FIXED_STAR_RA, double(Mdf.FixedStarRa));
    ReadMdfFloat(reader, &Mdf.FixedStarDec);
    MdfLogLine(log, mdflabel::FIXED_STAR_DEC, double(Mdf.FixedStarDec));
    ReadMdfFloat(reader, &Mdf.OnOffOffset);
    MdfLogLine(log, mdflabel::ON_OFF_OFFSET, double(Mdf.OnOffOffset));
    ReadMdfInt(reader, &Mdf.OnOffEnabled);
    MdfLogLine(log, mdflabel::ON_OFF_ENABLED, Mdf.OnOffEnabled);
}

} // namespace

// A mode without a case reads nothing, so the next block then starts directly behind the mode
// word.
void DecodeScanBlock(MdfReader& reader, std::FILE* log) {
    switch (Mdf.ScanMode) {
    case SCAN_CONSTANT_ANGLE:
        MdfLogText(log, mdflabel::MODE_CONSTANT);
        ReadMdfFloat(reader, &Mdf.ConstantAngle);
        SplitConstantAngle();
        // The log gets the combined value as it stood in the file, not the two angles split from
        // it.
        MdfLogLine(log, mdflabel::CONSTANT_ANGLE, double(Mdf.ConstantAngle));
        break;
    case SCAN_GENERAL:
        DecodeGeneralScan(reader, log);
        break;
    case SCAN_SATELLITE:
        DecodeSatelliteTracking(reader, log);
        break;
    case SCAN_ASTRO:
        DecodeAstroTracking(reader, log);
        break;
    default:
        break; // no scan block
    }
}
