// Helpers of the measurement definition tests: definitions described on the host side, files
// assembled byte by byte, and the decoded record compared with the description it came from.
#pragma once

#include "core/state.h"
#include "host/lib/mdf_builder.h"
#include "host/lib/mdf_description.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "tests/support/sim_instrument.h"
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace mdftest {

// Copies the whole range, zero bytes included, so that a built file can be written or compared as
// a string without ending at its first NUL.
inline std::string AsString(const qrvhost::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Little-endian fields appended one after the other, for files no host would build.
struct FileBytes {
    std::string bytes;
    // Writes the low byte first: 600 is 0x258 and becomes 58 02 00 00. The shift works on the
    // unsigned value, so negative numbers keep their two's complement bytes. Like the other
    // appenders it returns the object, so that calls can be chained in file order.
    FileBytes& i(int32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(char(uint32_t(v) >> (8 * k)));
        return *this;
    }
    // Appends the float's bit pattern, not its rounded value: 90.0f is 0x42B40000 and becomes 00
    // 00 B4 42.
    FileBytes& f(float v) {
        uint32_t w;
        std::memcpy(&w, &v, 4);
        return i(int32_t(w));
    }
    // Counts words, not bytes: repeat(13, 0) appends 52 bytes. A count of zero or less appends
    // nothing.
    FileBytes& repeat(int n, int32_t v) {
        for (int k = 0; k < n; ++k)
            i(v);
        return *this;
    }
    // Adds the NUL but no length. The caller writes the length first and counts the NUL in it, as
    // in i(6).text("CONST").
    FileBytes& text(const std::string& s) {
        bytes += s;
        bytes.push_back('\0');
        return *this;
    }
};

// The smallest sound definition: nothing selected, constant angle, 600 s.
inline qrvhost::MdfDescription ConstantAngleDefinition(float angle) {
    // Fields not set here keep the defaults of MdfDescription. The byte-by-byte decoding test
    // depends on some of them, such as UTC time and a humidity threshold of 70.
    qrvhost::MdfDescription d;
    d.Name = "constant.mdf";
    d.DataFileName = "CONST";
    d.Duration = 600;
    d.ScanMode = 0;
    d.ConstantAngle = angle;
    return d;
}

// Throws on malformed JSON as well as on a description that breaks a rule, so a broken sample
// fails its test before anything is written.
inline qrvhost::MdfDescription ParseDefinition(const char* json) {
    return qrvhost::ParseMdfDescription(nlohmann::json::parse(json));
}

// Here actual must point to at least two floats; what names the field in a failure message.
inline void ExpectPair(const std::array<float, 2>& expected, const float* actual,
                       const char* what) {
    EXPECT_FLOAT_EQ(expected[0], actual[0]) << what;
    EXPECT_FLOAT_EQ(expected[1], actual[1]) << what;
}

// Walks the expected entries only: an empty table checks nothing, and surplus entries in the
// record go unnoticed, so callers compare the count separately. The record's array must be at
// least as long as the expected table. Values are compared exactly, without a float tolerance,
// because they should pass through the file unchanged.
template <typename T, typename U>
void ExpectTable(const std::vector<T>& expected, const U* actual, const char* what) {
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(expected[k], actual[k]) << what << "[" << k << "]";
    }
}

// Gives the expected flag of this instrument from a word of 0 to 3: the remainder is the master's,
// the half is the slave's. 2 gives 0 for the master and 1 for the slave; 3 gives 1 for both. Any
// hierarchy other than 0 counts as a slave.
inline int32_t OwnFlag(int32_t word) {
    return State.Hierarchy == 0 ? word % 2 : word / 2;
}

// Compares the decoded Mdf with every field the description puts into the file.
inline void ExpectDecodedAs(const qrvhost::MdfDescription& d) {
    // The branches below follow the conditions under which a field is in the file; a field left
    // out keeps an older value in Mdf and must not be compared. The conditions come from the
    // description and not from Mdf, so a wrongly decoded flag cannot hide the fields that depend
    // on it.
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(d.Products[size_t(k)], Mdf.Products[k]) << "Products[" << k << "]";
    }
    // This product has no word among the 13; decoding sets it from the detector voltage flag,
    // which is checked again under its own name further down.
    EXPECT_EQ(d.DetectorVoltageRecording, Mdf.Products[PRODUCT_LV0]);
    for (int k = 0; k < 13; ++k)
        if (qrvhost::MdfHasIntegrationTime(k, d.Products[size_t(k)])) {
            EXPECT_EQ(d.IntegrationTimes[size_t(k)], Mdf.IntegrationTimes[k]) << "time " << k;
        }
    EXPECT_EQ(d.StartRepeatMode, Mdf.StartRepeatMode);
    EXPECT_EQ(d.ScanSyncEnabled, Mdf.ScanSyncEnabled);
    EXPECT_EQ(d.ScanSyncPeriod, Mdf.ScanSyncPeriod);
    EXPECT_EQ(d.DataFileName, std::string(Mdf.DataFileName));
    EXPECT_EQ(d.UtcFlag, Mdf.UtcFlag);
    if (d.UtcFlag == 0) {
        EXPECT_EQ(d.LocalTimeShift, Mdf.LocalTimeShift);
    }
    EXPECT_EQ(d.StartFlag, Mdf.StartFlag);
    if (d.StartFlag == 1) {
        EXPECT_EQ(d.StartTime, Mdf.StartTime);
    }
    EXPECT_EQ(d.SmoothingTS, Mdf.SmoothingTS);
    EXPECT_FLOAT_EQ(d.HumidityThreshold, Mdf.HumidityThreshold);
    EXPECT_EQ(d.TerminationMode, Mdf.TerminationMode);
    // Mode 0 ends the measurement after a duration or at a stop time; otherwise the file has a
    // file period and a naming mode in the same place.
    if (d.TerminationMode == 0) {
        EXPECT_EQ(d.StopMode, Mdf.StopMode);
        if (d.StopMode == 0)
            EXPECT_EQ(d.Duration, Mdf.Duration);
        else
            EXPECT_EQ(d.StopTime, Mdf.StopTime);
    } else {
        EXPECT_EQ(d.FilePeriod, Mdf.FilePeriod);
        EXPECT_EQ(d.FileNameMode, Mdf.FileNameMode);
    }
    EXPECT_EQ(d.StoreData, Mdf.StoreData);
    EXPECT_EQ(d.AutonomousOperation, Mdf.AutonomousOperation);
    EXPECT_EQ(d.ScanMode, Mdf.ScanMode);
    switch (d.ScanMode) {
    case 0:
        EXPECT_FLOAT_EQ(d.ConstantAngle, Mdf.ConstantAngle);
        break;
    case 1:
        // The count is compared by itself because ExpectTable would not notice extra scans.
        EXPECT_EQ(int32_t(d.ScanStartElevation.size()), Mdf.ScanCount);
        ExpectTable(d.ScanStartElevation, Mdf.ScanStartElevation, "ScanStartElevation");
        ExpectTable(d.ScanStopElevation, Mdf.ScanStopElevation, "ScanStopElevation");
        ExpectTable(d.ScanElevationStep, Mdf.ScanElevationStep, "ScanElevationStep");
        ExpectTable(d.ScanStartAzimuth, Mdf.ScanStartAzimuth, "ScanStartAzimuth");
        ExpectTable(d.ScanStopAzimuth, Mdf.ScanStopAzimuth, "ScanStopAzimuth");
        ExpectTable(d.ScanAzimuthStep, Mdf.ScanAzimuthStep, "ScanAzimuthStep");
        ExpectTable(d.ScanSamples, Mdf.ScanSamples, "ScanSamples");
        EXPECT_EQ(int32_t(d.FrameStartScan.size()), Mdf.FrameCount);
        ExpectTable(d.FrameStartScan, Mdf.FrameStartScan, "FrameStartScan");
        ExpectTable(d.FrameStopScan, Mdf.FrameStopScan, "FrameStopScan");
        ExpectTable(d.FrameRepetitions, Mdf.FrameRepetitions, "FrameRepetitions");
        break;
    case 2:
        EXPECT_EQ(d.SatTrackPeriod, Mdf.SatTrackPeriod);
        EXPECT_EQ(d.SatStartAtOnce, Mdf.SatStartAtOnce);
        EXPECT_EQ(d.SatPrn, Mdf.SatPrn);
        EXPECT_EQ(d.SatAllVisible, Mdf.SatAllVisible);
        EXPECT_FLOAT_EQ(d.SatMinElevation, Mdf.SatMinElevation);
        EXPECT_FLOAT_EQ(d.SatAzimuthMin, Mdf.SatAzimuthMin);
        EXPECT_FLOAT_EQ(d.SatAzimuthMax, Mdf.SatAzimuthMax);
        EXPECT_FLOAT_EQ(d.SatReserved, Mdf.SatReservedValue);
        EXPECT_EQ(d.SatExternalTrigger, Mdf.SatExternalTrigger);
        break;
    // Mode 3 comes here, and so would any value other than 0, 1 or 2.
    default:
        EXPECT_FLOAT_EQ(d.AstroLowestStart, Mdf.AstroLowestStart);
        EXPECT_FLOAT_EQ(d.AstroLowestStop, Mdf.AstroLowestStop);
        EXPECT_EQ(d.AstroCalInterval, Mdf.AstroCalInterval);
        EXPECT_EQ(d.AstroStartBySun, Mdf.AstroStartBySun);
        EXPECT_EQ(d.AstroStopBySun, Mdf.AstroStopBySun);
        EXPECT_EQ(d.AstroObject, Mdf.AstroObject);
        EXPECT_FLOAT_EQ(d.FixedStarRa, Mdf.FixedStarRa);
        EXPECT_FLOAT_EQ(d.FixedStarDec, Mdf.FixedStarDec);
        EXPECT_FLOAT_EQ(d.OnOffOffset, Mdf.OnOffOffset);
        EXPECT_EQ(d.OnOffEnabled, Mdf.OnOffEnabled);
        break;
    }
    EXPECT_EQ(d.RelCalEnabled, Mdf.RelCalEnabled);
    if (d.RelCalEnabled) {
        EXPECT_EQ(d.RelCalPeriod, Mdf.RelCalPeriod);
        EXPECT_EQ(d.RelCalTriggerMode, Mdf.RelCalTriggerMode);
        EXPECT_EQ(d.RelCalIntTime, Mdf.RelCalIntTime);
    }
    EXPECT_EQ(d.NoiseCalEnabled, Mdf.NoiseCalEnabled);
    if (d.NoiseCalEnabled) {
        EXPECT_EQ(d.NoiseCalPeriod, Mdf.NoiseCalPeriod);
        EXPECT_EQ(d.NoiseCalTriggerMode, Mdf.NoiseCalTriggerMode);
        EXPECT_EQ(d.NoiseCalLogFile, Mdf.NoiseCalLogFile);
        EXPECT_EQ(OwnFlag(d.NoiseCalReceiver1), Mdf.NoiseCalReceiver1);
        EXPECT_EQ(OwnFlag(d.NoiseCalReceiver2), Mdf.NoiseCalReceiver2);
    }
    EXPECT_EQ(d.SkyTipEnabled, Mdf.SkyTipEnabled);
    if (d.SkyTipEnabled) {
        // The two band flags are kept in RunControl, not in Mdf, and are reduced to this
        // instrument's own flag like the noise receivers.
        EXPECT_EQ(OwnFlag(d.SkyTipBand1Enabled), RunControl.SkyTipBand1Enabled);
        EXPECT_EQ(OwnFlag(d.SkyTipBand2Enabled), RunControl.SkyTipBand2Enabled);
        EXPECT_EQ(int32_t(d.SkyTipAngles.size()), Mdf.SkyTipAngleCount);
        ExpectTable(d.SkyTipAngles, Mdf.SkyTipAngles, "SkyTipAngles");
        EXPECT_FLOAT_EQ(d.SkyTipAzimuth, Mdf.SkyTipAzimuth);
        // The description holds a code and the record holds seconds, for example code 8 and 86400.
        // The code is used as an index here, so a definition with a code outside the table must
        // not be passed to this function.
        EXPECT_EQ(qrvhost::MDF_SKY_TIP_PERIODS[size_t(d.SkyTipPeriodCode)], Mdf.SkyTipPeriode);
        EXPECT_EQ(d.SkyTipReference, Mdf.SkyTipReference);
        // The description keeps these switches as an array, the record as separate fields. The
        // order here must be that of MDF_SKY_TIP_SWITCH_NAMES, or values are compared with the
        // wrong field and failures carry the wrong name.
        const int32_t switches[12] = {
            Mdf.SkyTipStartMode,     Mdf.SkyTipBilateral,   Mdf.SkyTipStoreChi,
            Mdf.SkyTipStoreZenit,    Mdf.SkyTipStoreCorr,   Mdf.SkyTipStoreVaria,
            Mdf.SkyTipStoreBadCal,   Mdf.SkyTipAppend,      Mdf.MASkyTipZenitThresh,
            Mdf.MASkyTipVariaThresh, Mdf.MASkyTipChiThresh, Mdf.MASkyTipCorrThresh};
        for (size_t k = 0; k < 12; ++k) {
            EXPECT_EQ(d.SkyTipSwitches[k], switches[k]) << qrvhost::MDF_SKY_TIP_SWITCH_NAMES[k];
        }
        ExpectPair(d.MAZenitThresh, Mdf.MAZenitThresh, "MAZenitThresh");
        ExpectPair(d.MAVariaThresh, Mdf.MAVariaThresh, "MAVariaThresh");
        ExpectPair(d.MAChiThresh, Mdf.MAChiThresh, "MAChiThresh");
        ExpectPair(d.MACorrThresh, Mdf.MACorrThresh, "MACorrThresh");
        // The SL pairs depend on sky tipping too: the smallest definition has it off and holds
        // none of them.
        ExpectPair(d.SLZenitThresh, Mdf.SLZenitThresh, "SLZenitThresh");
        ExpectPair(d.SLVariaThresh, Mdf.SLVariaThresh, "SLVariaThresh");
        ExpectPair(d.SLChiThresh, Mdf.SLChiThresh, "SLChiThresh");
        ExpectPair(d.SLCorrThresh, Mdf.SLCorrThresh, "SLCorrThresh");
    }
    EXPECT_EQ(d.StopRepeatMode, Mdf.StopRepeatMode);
    EXPECT_EQ(d.SmoothingHS, Mdf.SmoothingHS);
    EXPECT_EQ(d.TpblPeriode, Mdf.TpblPeriode);
    // The file marks a Tmr model with 3, not with 1.
    EXPECT_EQ(d.HasTmr ? 3 : 0, Mdf.TmrFlag);
    if (d.HasTmr) {
        const qrvhost::MdfTmrModel& m = d.Tmr;
        EXPECT_EQ(int32_t(m.FTmr.size()), Mdf.FAnzTmr);
        EXPECT_EQ(int32_t(m.AngsTmr.size()), Mdf.AngAnzTmr);
        EXPECT_EQ(m.RetTypeTmr, Mdf.RetTypeTmr);
        ExpectTable(m.FTmr, Mdf.FTmr, "FTmr");
        ExpectTable(m.AngsTmr, Mdf.AngsTmr, "AngsTmr");
        ExpectTable(m.OffsetTmr, Mdf.OffsetTmr, "OffsetTmr");
        // There are three rows of coefficients, each with one entry per frequency and angle: 3
        // frequencies and 2 angles give 6. The quadratic rows exist only for type 1.
        for (int l = 0; l < 3; ++l) {
            ExpectTable(m.SensorLTmr[size_t(l)], Mdf.SensorLTmr[l], "SensorLTmr");
            if (m.RetTypeTmr == 1)
                ExpectTable(m.SensorQTmr[size_t(l)], Mdf.SensorQTmr[l], "SensorQTmr");
        }
    }
    EXPECT_EQ(d.DetectorVoltageRecording, Mdf.DetectorVoltageRecording);
    EXPECT_FLOAT_EQ(d.ConstIrrElevation, Mdf.ConstIrrElevation);
    EXPECT_EQ(d.IrrMirrorEnabled, Mdf.IrrMirrorEnabled);
    EXPECT_EQ(d.SkyTipAverager, Mdf.SkyTipAverager);
    if (d.SkyTipAverager) {
        EXPECT_EQ(d.AveragerDepth, Mdf.AveragerDepth);
    }
    EXPECT_EQ(d.DataQualityManagement, Mdf.DataQualityManagement);
    EXPECT_EQ(d.RemoveInterferences, Mdf.RemoveInterferences);
    EXPECT_EQ(d.SkydipByRainflag, Mdf.SkydipByRainflag);
    EXPECT_EQ(d.BlowerAlwaysOn, Mdf.BlowerAlwaysOn);
    EXPECT_EQ(d.SkydipsOnlyAtNight, Mdf.SkydipsOnlyAtNight);
    EXPECT_EQ(int32_t(d.RetrievalNames.size()), Mdf.RetrievalCount);
    for (size_t k = 0; k < d.RetrievalNames.size(); ++k) {
        // The record's name is read up to its NUL, so a name of more than 99 characters, which
        // decoding shortens, would not match here.
        EXPECT_EQ(d.RetrievalNames[k], std::string(Mdf.RetrievalNames[k])) << "retrieval " << k;
    }
    EXPECT_EQ(d.BlHumidityRetrieval, Mdf.BlHumidityRetrieval);
    EXPECT_EQ(d.BlTemperatureRetrieval, Mdf.BlTemperatureRetrieval);
    EXPECT_EQ(int32_t(d.BlScanAngles.size()), Mdf.BlScanAngleCount);
    ExpectTable(d.BlScanAngles, Mdf.BlScanAngles, "BlScanAngles");
}

// Splits a log into its CR LF lines; a last line without CR LF is kept as it is.
inline std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The search resumes two characters after each match, past the CR LF. "a\r\nb" gives "a" and
    // "b", "a\r\n" gives only "a", and two line ends in a row give an empty line between them.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Each test gets its own fixture object and with it a new simulated instrument. The member is
// constructed before the constructor's body runs, so its root can already be used there.
class MdfTest : public ::testing::Test {
  protected:
    // The decoding log goes into this directory, so it is made before any decoding.
    MdfTest() { std::filesystem::create_directories(sim.root() + "/QRV/QRVDATA"); }
    // The number is part of the file name, counted from 1, and is what DecodeMdf is given. This
    // overload takes raw bytes, so it can also write content that is no valid definition.
    void writeMdf(int n, const std::string& bytes) {
        sim.writeFile("QRV/MDF" + std::to_string(n), bytes);
    }
    // Builds the file as the host would, so an exception from the builder ends the test here.
    void writeMdf(int n, const qrvhost::MdfDescription& d) {
        writeMdf(n, AsString(qrvhost::BuildMdfFile(d)));
    }
    std::string decodingLog() const { return sim.readFile("QRV/QRVDATA/COM_READ.LOG"); }

    test::SimInstrument sim;
};

} // namespace mdftest
