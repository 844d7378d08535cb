// The GPS sentence reader and the receiver operations against scripted receiver output.
#include "core/config/hardware_config.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "hostlink/serial_port.h"
#include "sim/gps_receiver.h"
#include "tests/peripherals/peripherals_support.h"
#include <gtest/gtest.h>
#include <random>

namespace test {
namespace {

// Feeds hand-written bytes to the sentence reader through a scripted device on UART 2 and checks
// the result codes, the fields of Gps and the commands sent back. Line completes a body with its
// checksum and line end; cases that need a wrong or absent checksum write the sentence out
// instead. The ZDA and GLL reads give 1 for a value taken, 2 when sentences came but gave none,
// and 0 for silence. Scripts are timed on the simulated clock, so they are laid out from now().
// The satellite selection at the end works on the list in Gps and needs no device.
std::string Line(const std::string& body) {
    return sim::NmeaSentence(body) + "\r\n";
}

class GpsReaderTest : public ::testing::Test {
  protected:
    GpsReaderTest() : device(qrv.world().uart(2)) {
        HwConfig.PcVersion = 1;
        HwConfig.GpsType = 2;
        InitSerialPort(2, 38400);
    }
    uint64_t now() { return qrv.world().clock.now(); }

    // Must be declared before device, which is built from this instrument's UART.
    SimInstrument qrv;
    ScriptedDevice device;
};

struct ZdaCase {
    const char* name;
    std::string stream;
    int32_t result;
    int32_t hour, minute, second; // of the time read when the result is 1
};

TEST_F(GpsReaderTest, ZdaReadingSkipsWhatIsNotATime) {
    const std::string good = Line("GPZDA,120314.00,18,12,2026,00,00");
    std::string padded = "GPZDA,120314.00,18,12,2026,00,00,";
    // Fills the body to 97 characters; '*' and two checksum digits bring the sentence to exactly
    // 100. The '$' does not count.
    padded += std::string(100 - padded.size() - 3, 'X');
    const std::string exactly100 = "$" + padded + "*" + [&] {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sim::NmeaChecksum(padded));
        return std::string(hex);
    }() + "\r\n";
    std::string long101 = "GPZDA,091500.00,18,12,2026,00,00,";
    // One character more: the second checksum digit falls beyond the limit, the check fails, and
    // the time must come from the sentence behind it, 12:03:14 and not 09:15:00.
    long101 += std::string(101 - long101.size() - 3, 'X');
    const std::vector<ZdaCase> cases = {
        {"good", good, 1, 12, 3, 14},
        {"wrong checksum skipped", "$GPZDA,101010.00,18,12,2026,00,00*00\r\n" + good, 1, 12, 3, 14},
        {"without star unchecked", "$GPZDA,080910.00,18,12,2026,00,00\r\n", 1, 8, 9, 10},
        // A ZDA that holds no time is the receiver's word that it has none.
        {"empty fields", "$GPZDA,,,,,00,00*48\r\n" + good, 2, 0, 0, 0},
        {"month zero", Line("GPZDA,101010.00,18,00,2026,00,00") + good, 2, 0, 0, 0},
        {"29 February 2027", Line("GPZDA,101010.00,29,02,2027,00,00") + good, 2, 0, 0, 0},
        {"hour 24", Line("GPZDA,240000.00,18,12,2026,00,00") + good, 2, 0, 0, 0},
        {"rollover year", Line("GPZDA,000427.00,22,08,1999,,") + good, 2, 0, 0, 0},
        {"no ZDA among 20",
         [] {
             // Twenty sentences of another type use up the search, so the valid ZDA in
             // twenty-first place is not reached.
             std::string s;
             for (int i = 0; i < 20; ++i)
                 s += Line("GPGLL,5054.6000,N,00624.6000,E,120313.00,A,A");
             return s;
         }() +
             Line("GPZDA,120314.00,18,12,2026,00,00"),
         2, 0, 0, 0},
        {"other types skipped", Line("GPGLL,5054.6000,N,00624.6000,E,120313.00,A,A") + good, 1, 12,
         3, 14},
        {"100 characters accepted", exactly100, 1, 12, 3, 14},
        {"101 characters cut and skipped", Line(long101) + good, 1, 12, 3, 14},
        {"only empty times", std::string(3, ' ') + "$GPZDA,,,,,00,00*48\r\n", 2, 0, 0, 0},
        {"nothing", "", 0, 0, 0, 0},
    };
    for (const ZdaCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice script(qrv.world().uart(2));
        script.at(now(), c.stream);
        // Cleared so that a day of 0 afterwards shows that nothing was stored.
        Gps.LastTime = GpsTime{};
        ASSERT_EQ(c.result, ReadZda());
        EXPECT_LE(Gps.SentenceLength, GPS_SENTENCE_CHARS);
        if (c.result == 1) {
            EXPECT_EQ(c.hour, Gps.LastTime.Hour);
            EXPECT_EQ(c.minute, Gps.LastTime.Minute);
            EXPECT_EQ(c.second, Gps.LastTime.Second);
            // The cases that give a time share the date 18.12.2026, so day and year need no
            // columns in the table.
            EXPECT_EQ(18, Gps.LastTime.Day);
            EXPECT_EQ(26, Gps.LastTime.Yy);
        } else {
            EXPECT_EQ(0, Gps.LastTime.Day); // no time was taken
        }
        // Cases with result 2 may leave a good sentence unread; without the purge the next case
        // would read it.
        qrv.world().uart(2).purgeToUart();
    }
}

TEST_F(GpsReaderTest, GllStatusDecidesThePosition) {
    // Values no sentence here contains, so a read without a fix that wrote a position would show.
    Gps.Latitude = 1.5f;
    Gps.Longitude = 2.5f;
    device.at(now(), "$GPGLL,,,,,,V,N*64\r\n" +
                         Line("GPGLL,0000.0000,N,00000.0000,E,000429.00,V,N") +
                         "$GPGLL,4916.45,N,12311.12,W\r\n");
    // Each call takes one GLL: empty fields with status V, a zero position with status V, and one
    // without a status field.
    EXPECT_EQ(2, ReadGll());
    EXPECT_EQ(2, ReadGll());
    EXPECT_EQ(2, ReadGll()); // cut short before its status
    EXPECT_EQ(1.5f, Gps.Latitude);
    EXPECT_EQ(2.5f, Gps.Longitude);
    device.at(now(), Line("GPGLL,4527.458,S,16709.165,E,225309,A"));
    EXPECT_EQ(1, ReadGll());
    // 4527.458 S is 45 degrees and 27.458 minutes, negative for the south.
    EXPECT_NEAR(-(45 + 27.458 / 60), Gps.Latitude, 1e-5);
    // A wider tolerance than for the latitude, because neighbouring floats near 167 are about
    // 1.5e-5 apart.
    EXPECT_NEAR(167 + 9.165 / 60, Gps.Longitude, 1e-4);
    device.at(now(), Line("GPGLL,5054.6000,N,00624.6000,W,120313.00,A,A"));
    EXPECT_EQ(1, ReadGll());
    EXPECT_NEAR(-6.41, Gps.Longitude, 1e-5);
}

TEST_F(GpsReaderTest, GllSearchEndsAfterTenSentencesOrSilence) {
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += Line("GPGGA,120313.00,5054.6000,N,00624.6000,E,1,08,1.0,92.0,M,47.0,M,,");
    device.at(now(), ten + Line("GPGLL,5054.6000,N,00624.6000,E,120313.00,A,A"));
    // The first call uses up the ten GGA sentences and gives up, the second finds the GLL right
    // behind them, and the third meets silence.
    EXPECT_EQ(2, ReadGll());
    EXPECT_EQ(1, ReadGll());
    EXPECT_EQ(0, ReadGll());
}

TEST_F(GpsReaderTest, ClockSetReadsAgainAfterAJump) {
    State.GpsPresent = 1;
    const uint64_t start = now();
    // 12:00:00, a jump of 30 s, then a time that agrees with the one before.
    device.at(start,
              Line("GPZDA,120000.00,18,12,2026,00,00") + Line("GPZDA,120030.00,18,12,2026,00,00"));
    // Five seconds after 12:00:30 still counts as agreeing, where the jump of thirty did not.
    device.at(start + 300 * sim::NS_PER_MS, Line("GPZDA,120035.00,18,12,2026,00,00"));
    SetClockFromGps();
    // The clock takes the later time of the agreeing pair, not the first one read.
    const InstrumentTime expected = DateToSeconds(26, 12, 18, 12, 0, 35);
    EXPECT_NEAR(double(expected), double(NowSeconds()), 1.0);
}

TEST_F(GpsReaderTest, ClockIsLeftAloneWhenTheTimesNeverAgree) {
    State.GpsPresent = 1;
    std::string jumping;
    for (int i = 0; i < 12; ++i) {
        char body[64];
        // The hour goes up with every sentence, 00:00:00, 01:00:00 and so on, so no two neighbours
        // agree.
        std::snprintf(body, sizeof body, "GPZDA,%02d0000.00,18,12,2026,00,00", i);
        jumping += Line(body);
    }
    device.at(now(), jumping);
    const InstrumentTime before = NowSeconds();
    SetClockFromGps();
    // The tolerance covers the simulated time that the failed attempts take.
    EXPECT_NEAR(double(before), double(NowSeconds()), 2.0);
}

// The satellites text starts with a comma, as in ",02,45,123,40". The number in view is always
// written as 09, whatever the blocks hold.
std::string Gsv(int total, int number, const std::string& satellites) {
    return Line("GPGSV," + std::to_string(total) + "," + std::to_string(number) + ",09" +
                satellites);
}

TEST_F(GpsReaderTest, SatellitesOfOneCycleInAnyOrder) {
    // After the receiver has been switched to satellite sentences.
    device.at(now() + 50 * sim::NS_PER_MS,
              Line("GPZDA,120000.00,18,12,2026,00,00") +
                  Gsv(3, 2, ",13,20,300,38,00,45,100,00,15,05,010,25,18,88,359,41") +
                  Gsv(3, 1, ",02,45,123,40,05,07,028,33,07,60,200,44,09,33,090,30") +
                  Gsv(3, 3, ",21,10,180,30"));
    int32_t prn[MAX_SATELLITES];
    float elevation[MAX_SATELLITES], azimuth[MAX_SATELLITES];
    // Nine blocks give eight satellites, because the block with PRN 00 in message 2 does not
    // count.
    ASSERT_EQ(8, ReadSatellites(prn, elevation, azimuth));
    // Ordered by message number, although message 2 arrives first.
    const int32_t expectedPrn[] = {2, 5, 7, 9, 13, 15, 18, 21};
    const float expectedElevation[] = {45, 7, 60, 33, 20, 5, 88, 10};
    const float expectedAzimuth[] = {123, 28, 200, 90, 300, 10, 359, 180};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expectedPrn[i], prn[i]);
        EXPECT_EQ(expectedElevation[i], elevation[i]);
        EXPECT_EQ(expectedAzimuth[i], azimuth[i]);
    }
    // Switched to satellites only and back.
    EXPECT_NE(std::string::npos, device.received.find("$PUBX,40,GSV,0,1,0,0,0,0\r\n"));
    // The command is 26 characters long with its CR LF, so this requires it to be the last thing
    // sent.
    EXPECT_EQ(device.received.size() - 26, device.received.rfind("$PUBX,40,GSV,0,0,0,0,0,0\r\n"));
}

TEST_F(GpsReaderTest, CycleThatNeverCompletesEndsWithNoSatellites) {
    std::string incomplete;
    // Sends messages 1 and 2 in turn and never 3, so the cycle stays open however many arrive.
    for (int i = 0; i < 60; ++i)
        incomplete += Gsv(3, 1 + i % 2, ",02,45,123,40");
    device.at(now() + 50 * sim::NS_PER_MS, incomplete);
    int32_t prn[MAX_SATELLITES];
    float elevation[MAX_SATELLITES], azimuth[MAX_SATELLITES];
    const uint64_t start = now();
    EXPECT_EQ(0, ReadSatellites(prn, elevation, azimuth));
    EXPECT_LT(now() - start, 5 * sim::NS_PER_S);
    // The time output must be switched on again even when the search fails.
    EXPECT_NE(std::string::npos, device.received.rfind("$PUBX,40,ZDA,0,1,0,0,0,0\r\n"));
}

TEST_F(GpsReaderTest, BadInputIsBoundedAndLeavesTheBufferWhole) {
    // A fixed seed makes the noise the same in every run.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 20000; ++i)
        noise.push_back(char(random() % 256));
    const std::string endless(5000, 'A'); // a sentence that never ends
    for (const std::string& stream : {noise, "$" + endless, "$GPZDA" + endless}) {
        ScriptedDevice script(qrv.world().uart(2));
        script.at(now(), stream);
        const uint64_t start = now();
        const int32_t result = ReadZda();
        // Either 0 or 2 will do; what counts is that no time is made out of this input.
        EXPECT_NE(1, result);
        EXPECT_LT(now() - start, 20 * sim::NS_PER_S);
        EXPECT_LE(Gps.SentenceLength, GPS_SENTENCE_CHARS);
        // The place behind the last permitted character must still hold the terminator after an
        // overlong sentence.
        EXPECT_EQ('\0', Gps.Sentence[GPS_SENTENCE_CHARS]);
        qrv.world().uart(2).purgeToUart();
    }
}

struct SelectCase {
    const char* name;
    int32_t wanted, all;
    float minElevation, azimuthMin, azimuthMax;
    // 1 when satellites remain, 2 when the wanted one is not in view, 3 when none lies within the
    // limits.
    int32_t result;
    std::vector<int32_t> prns;
};

TEST(SelectSatellitesTest, TargetsNarrowTheList) {
    const std::vector<SelectCase> cases = {
        {"all, sorted by azimuth, ties in order", 0, 1, 10, 0, 360, 1, {9, 7, 13, 5, 2}},
        {"elevation limit", 0, 1, 30, 0, 360, 1, {9, 13, 2}},
        {"azimuth range inclusive", 0, 1, 0, 90, 200, 1, {9, 7, 13}},
        {"wanted one only", 13, 0, 0, 0, 360, 1, {13}},
        {"wanted not in view", 3, 0, 0, 0, 360, 2, {}},
        {"wanted above 99 never in view", 120, 0, 0, 0, 360, 2, {}},
        {"none within limits", 0, 1, 89, 0, 360, 3, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // PRN 120 and PRN 0 must drop out of every result, though 120 at elevation 50 and azimuth
        // 100 meets the limits of the first three cases. PRNs 7 and 13 share azimuth 200 and must
        // keep their order in the list.
        const int32_t prn[] = {2, 5, 7, 120, 9, 13, 0};
        const float elevation[] = {45, 15, 25, 50, 60, 35, 70};
        const float azimuth[] = {300, 250, 200, 100, 90, 200, 10};
        // The selection narrows the list in place, so it is filled again for each case.
        Gps.SatelliteCount = 7;
        for (int i = 0; i < 7; ++i) {
            Gps.SatellitePrn[i] = prn[i];
            Gps.SatelliteElevation[i] = elevation[i];
            Gps.SatelliteAzimuth[i] = azimuth[i];
        }
        EXPECT_EQ(c.result,
                  SelectSatellites(c.wanted, c.all, c.minElevation, c.azimuthMin, c.azimuthMax));
        ASSERT_EQ(int32_t(c.prns.size()), Gps.SatelliteCount);
        for (size_t i = 0; i < c.prns.size(); ++i)
            EXPECT_EQ(c.prns[i], Gps.SatellitePrn[i]);
    }
}

} // namespace
} // namespace test
