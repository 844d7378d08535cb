/*
 * Checks the text log that decoding a definition file leaves, where the other decoder tests look
 * mostly at the decoded values. Each test writes one or more definitions into numbered slots, has
 * DecodeMdf read a slot back, then splits the log into lines and compares them with literal text.
 * One sample with nearly every optional part is compared line by line; three others are searched
 * for the lines of the branches it doesn't take. The decodings share one log file, so a log has to
 * be read before the next DecodeMdf call. The last two tests cover the life of that file: replaced
 * by each decoding, absent when logging is off.
 */
#include "tests/measure/mdf_samples.h"
#include "tests/measure/mdf_test_support.h"
#include <algorithm>

namespace {

using mdftest::LogLines;
using mdftest::MdfTest;
using mdftest::ParseDefinition;

class MdfDecodeLogTest : public MdfTest {
  protected:
    // Runs before each test body, since every test gets a fresh fixture. A test that wants no log
    // therefore has to clear the flag itself, before it decodes.
    MdfDecodeLogTest() { State.LoggingEnabled = 1; }
};

// The whole log of the fullest definition, line by line: the labels, the order (the sky
// tipping lines after "TPBL-Periode"), the conditional lines and the number formats.
TEST_F(MdfDecodeLogTest, FullDefinitionLogsEveryLabelledItem) {
    writeMdf(1, ParseDefinition(mdftest::CONSTANT_ANGLE_FULL));
    ASSERT_EQ(1, DecodeMdf(1));
    // Labels must match to the byte, including padding and the single-byte \xFC and \xB0
    // characters. Thirteen product words come first; the sixth is 0 and has no integration time
    // line, so the times run 10 to 14 and then 16 to 22. Tables are abbreviated: the four sky
    // tipping angles show only the first and last, 90.0 and 14.5. Each Tmr sensor table gives one
    // line per angle, with its first and last frequency: 3 frequencies and 2 angles make two lines
    // for SensorLTmr[0], 0.100 to 0.300 and 0.400 to 0.600.
    const std::vector<std::string> expected = {
        "Products: 3,3,4,7,3,0,3,3,5,3,3,6,3",
        "Messfilename: ZENITH",
        "Integrationszeit (LWP): 10",
        "Integrationszeit (IWV): 11",
        "Integrationszeit (ATN): 12",
        "Integrationszeit (HKD): 13",
        "Integrationszeit (SPC): 14",
        "Integrationszeit (HPC): 16",
        "Integrationszeit (TPC): 17",
        "Integrationszeit (TPB): 18",
        "Integrationszeit (MET): 19",
        "Integrationszeit (IRR): 20",
        "Integrationszeit (BLB): 21",
        "Integrationszeit (BRT): 22",
        "UTC Flag: 1",
        "Meas. Start Flag: 0",
        "Data Smoothing TS: 1",
        "Feuchteschwellwert:  65.5",
        "Terminierung der Messung: 0",
        "Stop Mode: 0",
        "Dauer: 3600",
        "Datensicherungsflag: 1",
        "Autarke Rad. Operation: 1",
        "Scanning Mode: Constant Angle",
        "konstanter Winkel:  180045.0",
        "Rel. Kal. Aktivierung/Deaktivierung: 1",
        "Periode in Sekunden (Rel. Cal.): 900",
        "Trigger Mode (Rel. Cal.): 1",
        "Int Time (Rel. Cal.): 12",
        "Noise Kal. Aktivierung/Deaktivierung: 1",
        "Periode in Sekunden (Noise Cal.): 1800",
        "Trigger Mode (Noise Cal.): 0",
        "Log File (Noise Cal.): 1",
        "Hum. Profiler (Noise Cal.): 1",
        "Temp. Profiler (Noise Cal.): 1",
        "Sky-Tipping Master Enable/Disable: 1",
        "Flag f\xFCr Data Smoothing HS: 1",
        "TPBL-Periode: 600",
        "F1-Band enabled/disabled: 1",
        "F2-Band enabled/disabled: 0",
        "Anzahl Winkel: 4",
        "Winkel:  90.0,..., 14.5",
        "Azimut Winkel: 270.5",
        "SkyTipPeriode: 3600 sec",
        "SkyTipReference: 1",
        "SkyTipStartMode: 1",
        "SkyTipBilateral: 1",
        "SkyTipStoreChi: 0",
        "SkyTipStoreZenit: 1",
        "SkyTipStoreCorr: 0",
        "SkyTipStoreVaria: 1",
        "SkyTipStoreBadCal: 0",
        "SkyTipAppend: 1",
        "MASkyTipZenitThresh: 1",
        "MASkyTipVariaThresh: 0",
        "MASkyTipChiThresh: 1",
        "MASkyTipCorrThresh: 1",
        "Schwellwerte MAZenitThresh:    2.5000,    3.5000",
        "Schwellwerte MAVariaThresh:    0.5000,    0.7500",
        "Schwellwerte MAChiThresh:    1.2500,    1.5000",
        "Schwellwerte MACorrThresh:    0.9875,    0.9750",
        "Tmr Flag: 3",
        "FAnzTmr: 3",
        "AngAnzTmr: 2",
        "RetTypeTmr: 1",
        "FTmr: 22.235, ...",
        "AngsTmr:  90.00, ...",
        "OffsetTmr:   1.00, ...",
        "SensorLTmr[0][]:  0.100, ..., 0.300",
        "SensorLTmr[0][]:  0.400, ..., 0.600",
        "SensorLTmr[1][]:  1.100, ..., 1.300",
        "SensorLTmr[1][]:  1.400, ..., 1.600",
        "SensorLTmr[2][]:  2.100, ..., 2.300",
        "SensorLTmr[2][]:  2.400, ..., 2.600",
        "SensorQTmr[0][]:  0.010, ..., 0.030",
        "SensorQTmr[0][]:  0.040, ..., 0.060",
        "SensorQTmr[1][]:  1.010, ..., 1.030",
        "SensorQTmr[1][]:  1.040, ..., 1.060",
        "SensorQTmr[2][]:  2.010, ..., 2.030",
        "SensorQTmr[2][]:  2.040, ..., 2.060",
        "Detector Voltage Recording: YES",
        "Schwellwerte SLZenitThresh:    1.5000,    1.7500",
        "Schwellwerte SLVariaThresh:    0.2500,    0.5000",
        "Schwellwerte SLChiThresh:    2.0000,    2.2500",
        "Schwellwerte SLCorrThresh:    0.9500,    0.9600",
        "Const. IRR Elevation: 42.5\xB0",
        "IRR Elevation Coupling: YES",
        "Sky tipping averager: ENABLED",
        "Averager depth: 30",
        "Data Quality Management: low and medium quality data ignored",
        "Remove Interferences: YES",
        "Skydip controlled by Rainflag: YES",
        "Blower heater always turned on: NO",
        "Skydips only at night: YES",
        "Number of retrievals: 2",
        "Retrieval #1: IWV_LWP_ZENITH",
        "Retrieval #2: TPROF_QUAD",
        "BL Scan Humidity Retrieval: YES",
        "BL Scan Temperature Retrieval: YES",
        "Number of BL Scan Angles: 6",
        "fclose(MDFstream)",
    };
    // Kept whole as well as split, because the split lines no longer carry their line ends.
    const std::string log = decodingLog();
    const auto lines = LogLines(log);
    // Runs to the longer of the two lists, so a missing or surplus line at the end shows up as
    // "(none)" instead of being skipped. One line lost in the middle shifts all that follow; the
    // first reported number is then the place to look.
    for (size_t k = 0; k < std::max(expected.size(), lines.size()); ++k)
        EXPECT_EQ(k < expected.size() ? expected[k] : "(none)",
                  k < lines.size() ? lines[k] : "(none)")
            << "line " << k + 1;
    // The closing line must be terminated too, which the comparison of split lines can't show.
    EXPECT_EQ("\r\n", log.substr(log.size() - 2));
}

// Covers the alternatives the full sample can't contain, as one definition has a single scan mode
// and a single way of ending.
TEST_F(MdfDecodeLogTest, ScanBlocksAndTheBranchesOfTimeAndCalibration) {
    writeMdf(1, ParseDefinition(mdftest::GENERAL_SCAN));
    writeMdf(2, ParseDefinition(mdftest::SATELLITE_TRACKING));
    writeMdf(3, ParseDefinition(mdftest::ASTRO_TRACKING));
    // Matches a whole line, padding included, but not its position; the order is checked only by
    // the full log above.
    auto contains = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    ASSERT_EQ(1, DecodeMdf(1));
    auto lines = LogLines(decodingLog());
    // Stop mode 1 logs a point in time ("Zeitpunkt") where mode 0 in the full sample logs a
    // duration ("Dauer"). Scan and frame tables show just their first entry, so three scans still
    // give a single "Startwinkel:  90.0,..." line.
    for (const char* line : {"Local Time Shift: 3600",
                             "Startzeit: 819270000",
                             "Stop Mode: 1",
                             "Zeitpunkt: 819280000",
                             "Scanning Mode: General Scan",
                             "Anzahl der Scandefinitionen: 3",
                             "Startwinkel:  90.0,...",
                             "Stopwinkel:  10.0,...",
                             "Inkrementalwinkel (Elev.) der Scandefinitionen:   5.0,...",
                             "Startwinkel (Azimut):   0.0,...",
                             "Stopwinkel (Azimut):   0.0,...",
                             "Inkrementalwinkel (Azimut):   0.0,...",
                             "Samples der Scandefinitionen: 2,...",
                             "Anzahl der Framedefinitionen: 2",
                             "Startscans: 1,...",
                             "Stopscans: 2,...",
                             "Wiederholungen der Framedefinitionen: 5,...",
                             "Noise Kal. Aktivierung/Deaktivierung: 0",
                             "Sky-Tipping Master Enable/Disable: 0",
                             "Tmr Flag: 0",
                             "Const. IRR Elevation: -10.0\xB0",
                             "Data Quality Management: data flagged",
                             "Blower heater always turned on: YES",
                             "Number of retrievals: 0"})
        EXPECT_TRUE(contains(lines, line)) << line;
    // Disabled relative calibration: not even its enable line; no sky tipping details.
    EXPECT_FALSE(contains(lines, "Rel. Kal. Aktivierung/Deaktivierung: 0"));
    // Sky tipping and noise calibration do log their enable line with 0 when disabled, unlike
    // relative calibration; only the details below it are left out. The searches name the value 0
    // because a whole line has to match.
    EXPECT_FALSE(contains(lines, "Anzahl Winkel: 0"));
    EXPECT_FALSE(contains(lines, "Periode in Sekunden (Noise Cal.): 0"));

    ASSERT_EQ(1, DecodeMdf(2));
    lines = LogLines(decodingLog());
    // Termination 1 takes the other branch: the hours and display mode lines replace the stop mode
    // line, whose absence is checked below.
    for (const char* line :
         {"Terminierung der Messung: 1", "Alle Stunden: 3600", "Darstellungs-Mode: 2",
          "Scan mode: Satellite Tracking", "Data Quality Management: low quality data ignored"})
        EXPECT_TRUE(contains(lines, line)) << line;
    EXPECT_FALSE(contains(lines, "Stop Mode: 0"));

    ASSERT_EQ(1, DecodeMdf(3));
    lines = LogLines(decodingLog());
    // The object line is one string built from two adjacent literals; a comma between them would
    // make two searches, neither matching a whole line. Object 9 is the fixed star, so its
    // coordinates are expected as well. Angles are padded to equal width: 12.5 follows two spaces,
    // 8.0 three.
    for (const char* line :
         {"Scan mode: Astro Tracking", "Lowest elevation start angle:  12.5",
          "Lowest elevation stop angle:   8.0",
          "Internal calibration interval during tracking: 30 min",
          "Trigger tracking start by sun elevation: 1", "Trigger tracking stop by sun elevation: 0",
          "Astro-scan object: 9   ,0=Sun, 1=Moon, 2=Mercury, 3=Venus, 4=Mars, 5=Jupiter, "
          "6=Saturn, 7=Uranus, 8=Neptune, 9=Fixed Star",
          "Fixed star right ascension: 101.28 DEG", "Fixed star declination: -16.72 DEG",
          "ON / OFF switching offset angle: 2.25 DEG", "ON / OFF switching enabled / disabled: 1",
          "Datensicherungsflag: 0", "Autarke Rad. Operation: 1", "Retrieval #1: STAR_ONLY"})
        EXPECT_TRUE(contains(lines, line)) << line;
}

// The log is created anew by each decoding: after two decodings only the second is in it.
TEST_F(MdfDecodeLogTest, DecodingTwiceLeavesOneLogOfTheSecond) {
    // The two definitions differ only in the data file name, so that name tells which decoding a
    // line came from.
    auto d = mdftest::ConstantAngleDefinition(90.0f);
    d.DataFileName = "FIRST";
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    d.DataFileName = "SECOND";
    writeMdf(1, d);
    ASSERT_EQ(1, DecodeMdf(1));
    const auto lines = LogLines(decodingLog());
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Messfilename: SECOND"));
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), "Messfilename: FIRST"));
    // A log that was appended to would hold two closing lines.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "fclose(MDFstream)"));
    EXPECT_EQ("Products: 0,0,0,0,0,0,0,0,0,0,0,0,0", lines.front());
}

TEST_F(MdfDecodeLogTest, NoLogWithoutLogging) {
    // Overrides the fixture's setting. Decoding must still succeed, as the log is only a
    // by-product.
    State.LoggingEnabled = 0;
    writeMdf(1, mdftest::ConstantAngleDefinition(90.0f));
    ASSERT_EQ(1, DecodeMdf(1));
    EXPECT_FALSE(sim.exists("QRV/QRVDATA/COM_READ.LOG"));
}

} // namespace
