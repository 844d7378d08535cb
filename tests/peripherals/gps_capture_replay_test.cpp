// Every recorded receiver capture replayed through the simulated receiver: the program's
// sentence reader must get exactly the sentences, times, positions and satellite cycles that
// the test's own reading of the capture finds, and never overrun its sentence buffer.
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/gps.h"
#include "hostlink/serial_port.h"
#include "sim/gps_receiver.h"
#include "sim/serial_peripherals.h"
#include "tests/support/sim_instrument.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace test {
namespace {

namespace fs = std::filesystem;

// Builds two lists of readings from a recorded capture and compares them. One comes from
// ReadCapture, which turns the file into the byte stream of the line, cuts sentences out of it and
// decodes ZDA, GLL and GSV with its own code. The other comes from ReadGpsSentence and the
// program's parsers, fed by the simulated receiver in replay. Both sides render their results as
// text in the same formats, so two readings can be compared as strings. Two further tests check
// the pacing of a replay and the counts of one known capture.
const fs::path CAPTURES = fs::path(QRV_SOURCE_DIR) / ".." / "shared" / "data" / "nmea";

// What one sentence gave.
struct Reading {
    // The text after '$' and before the CR, cut at 100 characters or at the first NUL.
    std::string sentence;
    std::string what; // "", "ZDA hh:mm:ss dd.mm.yy", "ZDA none", "GLL lat lon", "GLL none",
                      // "GSV n: prn/el/az ..." when it completed a cycle
    bool operator==(const Reading&) const = default;
};

// Lets a failed EXPECT_EQ on two readings print them as text.
std::ostream& operator<<(std::ostream& out, const Reading& r) {
    return out << "[" << r.sentence << "] " << r.what;
}

// Both readings go through this rounding, so the float of the program and the double of the test
// normally give the same text, for example 45 as "45.0000".
std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// --- The test's own reading of a capture ---------------------------------------------------

// The bytes the receiver puts on the line: each line that is not a comment, with CR LF.
std::string LineStream(const std::string& capture) {
    // Captures may end their lines with LF or CR LF; the CR is taken off first so that exactly one
    // CR LF goes back on.
    std::string stream;
    std::istringstream in(capture);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments must go before the search for '$', since a comment may quote a whole sentence.
        // Only a '#' in the first column marks one.
        if (line.empty() || line[0] == '#') continue;
        stream += line + "\r\n";
    }
    return stream;
}

// Empty fields are kept, so field numbers stay fixed: "a,,b" gives three fields and an empty
// string gives one.
std::vector<std::string> Fields(const std::string& s) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        // At the last field comma is npos, and the huge length is clipped to the end of the
        // string. After a trailing comma start equals the size, which substr accepts and answers
        // with "".
        fields.push_back(s.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

bool Digits(const std::string& s, size_t from, size_t n) {
    // Short fields fail here, before the loop could index past the end. Characters after the
    // tested range are not looked at, so "120314.00" passes for six digits.
    if (s.size() < from + n) return false;
    for (size_t i = from; i < from + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// The type is compared at characters 2 to 4, after the two-letter talker: "GPZDA" matches "ZDA". A
// sentence without '*' is accepted unchecked.
bool Accepted(const std::string& s, const std::string& type) {
    if (s.size() < 5 || s.substr(2, 3) != type) return false;
    const size_t star = s.find('*');
    if (star == std::string::npos) return true;
    uint8_t sum = 0;
    // The sum is the XOR of the characters before the first '*'; the '$' is already gone and so is
    // not part of it.
    for (size_t i = 0; i < star; ++i)
        sum ^= uint8_t(s[i]);
    auto hex = [](char c) {
        const std::string digits = "0123456789ABCDEF";
        const size_t at = digits.find(c);
        // A character that is no upper-case hex digit counts as 15, so "hh" is read as 255 instead
        // of being refused outright.
        return at == std::string::npos ? 15 : int(at);
    };
    // The checksum digits are taken from the end of the sentence, not from behind the '*'. The
    // size test at the top keeps both indexes in range.
    return hex(s[s.size() - 2]) * 16 + hex(s[s.size() - 1]) == sum;
}

std::string ZdaText(const std::string& s) {
    const std::vector<std::string> f = Fields(s);
    // The field count is tested first, as the terms after it index up to f[4]. Once this passes,
    // the std::stoi calls below have digits to work on and cannot throw.
    if (f.size() < 5 || !Digits(f[1], 0, 6) || !Digits(f[2], 0, 2) || !Digits(f[3], 0, 2) ||
        !Digits(f[4], 0, 4))
        return "ZDA none";
    const int hour = std::stoi(f[1].substr(0, 2)), minute = std::stoi(f[1].substr(2, 2)),
              second = std::stoi(f[1].substr(4, 2)), day = std::stoi(f[2].substr(0, 2)),
              month = std::stoi(f[3].substr(0, 2)), year = std::stoi(f[4].substr(0, 4));
    // Every fourth year is a leap year throughout 2001 to 2099, the range accepted below, so no
    // century rule is needed.
    const int lengths[] = {31, year % 4 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month test must stand before the day test: the short circuit keeps lengths[month - 1]
    // inside the table.
    if (hour > 23 || minute > 59 || second > 59 || year < 2001 || year > 2099 || month < 1 ||
        month > 12 || day < 1 || day > lengths[month - 1])
        return "ZDA none";
    char text[64];
    std::snprintf(text, sizeof text, "ZDA %02d:%02d:%02d %02d.%02d.%02d", hour, minute, second, day,
                  month, year - 2000);
    return text;
}

double Number(const std::string& field) {
    // The leading plain decimal number of the field, 0 when there is none.
    size_t n = 0;
    // An optional sign, digits, an optional point and more digits are taken. The scan stops at
    // anything else, so "41*7F" gives 41 and the rest of a sentence may follow the number.
    if (n < field.size() && (field[n] == '-' || field[n] == '+')) ++n;
    while (n < field.size() && std::isdigit(static_cast<unsigned char>(field[n])))
        ++n;
    if (n < field.size() && field[n] == '.') {
        ++n;
        while (n < field.size() && std::isdigit(static_cast<unsigned char>(field[n])))
            ++n;
    }
    const std::string text = field.substr(0, n);
    // These texts hold no digit, and std::stod would throw on them.
    return text.empty() || text == "-" || text == "+" || text == "." ? 0.0 : std::stod(text);
}

std::string GllText(const std::string& s) {
    const std::vector<std::string> f = Fields(s);
    // Field 6 is the status, and only 'A' gives a position. A sentence cut short before it has no
    // position either.
    if (f.size() < 7 || f[6].empty() || f[6][0] != 'A') return "GLL none";
    auto degrees = [](double x) {
        // The value is degrees times 100 plus minutes. 5054.6 gives 50 whole degrees and 54.6
        // minutes, and 54.6 / 60 = 0.91 makes it 50.91.
        const double whole = double(int64_t(x / 100.0));
        return whole + (x - 100.0 * whole) / 60.0;
    };
    double lat = degrees(Number(f[1])), lon = degrees(Number(f[3]));
    // The sign comes from the hemisphere letter alone; an empty field leaves the value positive.
    if (!f[2].empty() && f[2][0] == 'S') lat = -lat;
    if (!f[4].empty() && f[4][0] == 'W') lon = -lon;
    return "GLL " + Fixed(lat) + " " + Fixed(lon);
}

struct Cycle {
    // Taken from the latest message, so a message with another total changes what completes the
    // cycle.
    int total = 0;
    // Keyed by message number: the order of arrival does not matter, and a repeated number
    // replaces the earlier text.
    std::map<int, std::pair<std::string, bool>> messages; // number -> text, had '*'
};

// Adds a GSV message; the satellites when it completed the cycle, else "".
std::string GsvText(Cycle* cycle, const std::string& s) {
    // In "GPGSV,3,2,09" the total is character 6 and the message number character 8. Each must be
    // a digit from 1 to 9.
    if (s.size() < 9 || !Digits(s, 6, 1) || !Digits(s, 8, 1) || s[6] == '0' || s[8] == '0')
        return "";
    cycle->total = s[6] - '0';
    cycle->messages[s[8] - '0'] = {s, s.find('*') != std::string::npos};
    // Messages collected before stay until the cycle completes. A number above the total is stored
    // but not waited for.
    for (int m = 1; m <= cycle->total; ++m)
        if (!cycle->messages.count(m)) return "";
    std::string text = "GSV";
    int count = 0;
    for (int m = 1; m <= cycle->total; ++m) {
        const auto& [message, star] = cycle->messages[m];
        // The header "GPGSV,3,1,09" has 12 characters, a satellite block such as ",02,45,123,40"
        // has 13 and the checksum 3. A full message has 67, and (67 - 3 - 12) / 13 = 4 blocks. The
        // division drops a block that is cut short.
        const int blocks = (int(message.size()) - (star ? 3 : 0) - 12) / 13;
        for (int j = 0; j < blocks; ++j) {
            // Starts behind the comma of block j, at its PRN. The block count guarantees at least
            // 12 characters from here, so the offsets 0, 3 and 6 used below exist.
            const std::string block = message.substr(size_t(13 + 13 * j));
            int prn = 0;
            for (size_t i = 0; i < 2 && std::isdigit(static_cast<unsigned char>(block[i])); ++i)
                prn = prn * 10 + (block[i] - '0');
            // A block with an empty or zero PRN holds no satellite and is not counted.
            if (prn <= 0) continue;
            // In "02,45,123,40" the elevation starts at offset 3 and the azimuth at 6; Number
            // stops at the comma behind each.
            text += " " + std::to_string(prn) + "/" + Fixed(Number(block.substr(3))) + "/" +
                    Fixed(Number(block.substr(6)));
            ++count;
        }
    }
    *cycle = Cycle{};
    return text + " (" + std::to_string(count) + ")";
}

std::vector<Reading> ReadCapture(const std::string& capture) {
    const std::string stream = LineStream(capture);
    std::vector<Reading> readings;
    Cycle cycle;
    // The search goes on from where the last sentence ended, so a '$' inside a collected sentence
    // does not start another. The rest of an overlong sentence is passed over up to the next '$'.
    for (size_t at = stream.find('$'); at != std::string::npos; at = stream.find('$', at)) {
        ++at;
        std::string sentence;
        while (at < stream.size() && stream[at] != '\r' && sentence.size() < 100)
            sentence.push_back(stream[at++]);
        // The program's sentence is compared as a C string, which ends at the first NUL, so this
        // one must end there too.
        sentence = sentence.substr(0, sentence.find('\0'));
        Reading r{sentence, ""};
        if (Accepted(sentence, "ZDA")) r.what = ZdaText(sentence);
        if (Accepted(sentence, "GLL")) r.what = GllText(sentence);
        // The cycle lives across sentences, and what stays empty until the message that completes
        // it.
        if (Accepted(sentence, "GSV")) r.what = GsvText(&cycle, sentence);
        readings.push_back(r);
    }
    return readings;
}

// --- The program's reading through the simulated receiver ------------------------------------

std::string ProgramGsvText(GsvCycle* cycle) {
    int32_t prn[MAX_SATELLITES];
    float elevation[MAX_SATELLITES], azimuth[MAX_SATELLITES];
    // The array size goes in as the limit. The cycle is cleared afterwards, as GsvText does, so
    // both sides start the next one empty.
    const int32_t n = GsvCycleSatellites(*cycle, prn, elevation, azimuth, MAX_SATELLITES);
    std::string text = "GSV";
    for (int32_t i = 0; i < n; ++i)
        text += " " + std::to_string(prn[i]) + "/" + Fixed(elevation[i]) + "/" + Fixed(azimuth[i]);
    *cycle = GsvCycle{};
    return text + " (" + std::to_string(n) + ")";
}

class CaptureReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CaptureReplayTest, ProgramReadsWhatTheCaptureHolds) {
    const fs::path path = CAPTURES / GetParam();
    // Computed from the file alone, before the simulated instrument exists.
    const std::vector<Reading> expected = ReadCapture(ReadHostFile(path.string()));
    SimInstrument qrv(R"({"peripherals": {"gps": 1},
                          "gps": {"type": 2, "replay": ")" +
                      path.string() + R"(", "replay_speed": 10}})");
    // Start-up is not run here, so the configuration and the port are set by hand before the first
    // read.
    HwConfig.PcVersion = 1;
    HwConfig.GpsType = 2;
    InitSerialPort(2, 38400);
    std::vector<Reading> got;
    GsvCycle cycle;
    // Ends at the first read that returns no sentence. The replayFinished check at the end tells
    // the end of the capture from a reader that gave up early.
    while (ReadGpsSentence()) {
        // An assertion rather than an expectation, because the next line uses the length as an
        // index.
        ASSERT_LE(Gps.SentenceLength, GPS_SENTENCE_CHARS);
        ASSERT_EQ('\0', Gps.Sentence[Gps.SentenceLength]);
        Reading r{Gps.Sentence, ""};
        GpsTime t;
        float lat = 0, lon = 0;
        if (SentenceAccepted("ZDA")) {
            if (ParseZda(Gps.Sentence, &t)) {
                char text[64];
                std::snprintf(text, sizeof text, "ZDA %02d:%02d:%02d %02d.%02d.%02d", t.Hour,
                              t.Minute, t.Second, t.Day, t.Month, t.Yy);
                r.what = text;
            } else {
                r.what = "ZDA none";
            }
        }
        if (SentenceAccepted("GLL"))
            r.what = ParseGll(Gps.Sentence, &lat, &lon) == 1
                         ? "GLL " + Fixed(lat) + " " + Fixed(lon)
                         : "GLL none";
        if (SentenceAccepted("GSV")) {
            // The checksum flag describes the sentence now in the buffer, so it has to be taken
            // before the next read.
            AddGsvMessage(&cycle, Gps.Sentence, SentenceHasChecksum());
            if (GsvCycleComplete(cycle)) r.what = ProgramGsvText(&cycle);
        }
        got.push_back(r);
    }
    // Must stop the test on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Positions and angles as floats: compare the texts but allow the last digit.
        if (expected[i].what.rfind("GLL ", 0) == 0 && expected[i].what != "GLL none") {
            std::istringstream e(expected[i].what.substr(4)), g(got[i].what.substr(4));
            double elat, elon, glat, glon;
            e >> elat >> elon;
            g >> glat >> glon;
            EXPECT_NEAR(elat, glat, 1e-4) << i;
            EXPECT_NEAR(elon, glon, 1e-4) << i;
            EXPECT_EQ(expected[i].sentence, got[i].sentence) << i;
        } else {
            EXPECT_EQ(expected[i], got[i]) << i;
        }
    }
    EXPECT_TRUE(qrv.world().serialPeripherals().gps.replayFinished());
}

std::vector<std::string> Captures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CAPTURES))
        if (entry.path().extension() == ".log") names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the test cases stable.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest allows only letters, digits and underscores here: "ublox-lea-4h.log" becomes
// "ublox_lea_4h". Names must also be unique, so two captures must differ in more than punctuation.
std::string CaptureName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCapture, CaptureReplayTest, ::testing::ValuesIn(Captures()),
                         CaptureName);

// A capture plays at its own rate: one epoch per second of its time stamps (two per second at
// half-second stamps), comment lines left out.
TEST(CaptureReplayPacingTest, EpochsFollowTheCapturesTimeStamps) {
    const std::string dir = MakeTempDir("capture");
    const std::string path = dir + "/paced.log";
    // Mixes CR LF and LF endings, an empty comment and a comment that quotes a sentence, so that
    // the line handling is tested along with the pacing.
    const std::string capture = "# a comment with $GPZDA,120000.00,18,12,2026,00,00*hh in it\n" +
                                sim::NmeaSentence("GPZDA,120000.00,18,12,2026,00,00") + "\r\n" +
                                sim::NmeaSentence("GPGLL,5054.6000,N,00624.6000,E,120000.00,A,A") +
                                "\r\n" + "#\n" +
                                sim::NmeaSentence("GPZDA,120001.00,18,12,2026,00,00") + "\n" +
                                sim::NmeaSentence("GPZDA,120001.50,18,12,2026,00,00") + "\n" +
                                sim::NmeaSentence("GPZDA,120002.00,18,12,2026,00,00") + "\n";
    {
        // The inner scope closes the file, so the capture is on disk before the simulator opens
        // it.
        std::ofstream out(path, std::ios::binary);
        out << capture;
    }
    SimInstrument qrv(R"({"peripherals": {"gps": 1}, "gps": {"type": 2, "replay": ")" + path +
                      R"("}})");
    HwConfig.PcVersion = 1;
    InitSerialPort(2, 38400);
    std::vector<std::string> types;
    std::vector<double> zdaSeconds;
    while (ReadGpsSentence()) {
        types.push_back(std::string(Gps.Sentence).substr(2, 3));
        // Stamped with simulated time right after the read; only the differences are used below.
        if (SentenceAccepted("ZDA")) zdaSeconds.push_back(double(qrv.world().clock.now()) / 1e9);
    }
    // Five sentences: the ZDA quoted in the comment line must not turn up as a sixth.
    EXPECT_EQ((std::vector<std::string>{"ZDA", "GLL", "ZDA", "ZDA", "ZDA"}), types);
    ASSERT_EQ(4u, zdaSeconds.size());
    EXPECT_NEAR(1.0, zdaSeconds[1] - zdaSeconds[0], 0.05);
    EXPECT_NEAR(0.5, zdaSeconds[2] - zdaSeconds[1], 0.05);
    EXPECT_NEAR(0.5, zdaSeconds[3] - zdaSeconds[2], 0.05);
    RemoveTree(dir);
}

// The test's reading agrees with the captures' own description where the two rules meet (a
// clean capture): 14 ZDA times, 9 positions and 5 GLL without a fix.
TEST(CaptureReadingTest, CleanCaptureCountsAsDescribed) {
    const std::vector<Reading> r =
        ReadCapture(ReadHostFile((CAPTURES / "ublox-lea-4h.log").string()));
    auto count = [&](const std::string& prefix) {
        // rfind from position 0 can match only at the start, so this counts the readings that
        // begin with the prefix.
        return std::count_if(r.begin(), r.end(),
                             [&](const Reading& x) { return x.what.rfind(prefix, 0) == 0; });
    };
    // "ZDA none" also begins with "ZDA ", so the failures are subtracted to leave the real times;
    // the GLL count below works the same way.
    EXPECT_EQ(14, count("ZDA ") - count("ZDA none"));
    EXPECT_EQ(9, count("GLL ") - count("GLL none"));
    EXPECT_EQ(5, count("GLL none"));
}

} // namespace
} // namespace test
