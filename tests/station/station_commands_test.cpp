// The station commands over the simulated host link: the position (O7, reported by B2), the
// satellite list (L7) and the summary of the calibration data set in memory (L6).
#include "acq/calibration.h"
#include "calib/calibrations.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_link.h"
#include "measure/run_control.h"
#include "tests/hostlink/link_bench.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// Low byte first, negative values in two's complement: -50 is 0xFFCE and goes out as CE FF.
void AppendInt16(Bytes* b, int32_t v) {
    b->push_back(uint8_t(v & 0xFF));
    b->push_back(uint8_t((v >> 8) & 0xFF));
}

// Copies the bit pattern into an integer and shifts it out lowest byte first, so the frame does
// not depend on the byte order of the machine.
void AppendFloat(Bytes* b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        b->push_back(uint8_t(u >> (8 * i)));
}

float FloatAt(const Bytes& b, size_t at) {
    const uint32_t u = uint32_t(Int32At(b, at));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

int I16At(const Bytes& b, size_t at) {
    // The cast to 16 bits restores the sign: CE FF becomes 0xFFCE and then -50. at() throws on a
    // reply that is too short, which fails the test instead of reading past the end.
    return int16_t(b.at(at) | b.at(at + 1) << 8);
}

TEST(StationCommands, O7SetsThePositionThatB2Reports) {
    LinkBench bench(Cable::SixWire);
    State.GpsPresent = 1;
    Bytes position;
    AppendFloat(&position, 13.125f); // longitude
    AppendFloat(&position, -52.25f); // latitude
    // Both commands are queued before the station runs and are served in order, so B2 already sees
    // the new position.
    bench.peer.sendData(Command('O', '7', position));
    bench.peer.sendData(Command('B', '2'));
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(13.125f, Gps.Longitude);
    EXPECT_FLOAT_EQ(-52.25f, Gps.Latitude);
    const auto messages = bench.peer.segmentedMessages();
    // The only message is the one for B2; O7 sends no reply.
    ASSERT_EQ(1u, messages.size());
    const Bytes& m = messages[0];
    // Type, file status, second IRR, motor drive (0: no mirror byte), reserved int32, clock,
    // receivers, time; then the name with its length and terminator, version and build.
    const size_t nameLength = m.at(14);
    // Byte 14 holds the length, the name starts at 15, and the terminator, version and build take
    // one byte each.
    const size_t gpsAt = 15 + nameLength + 3;
    // This flag says that a position follows, longitude first and then latitude.
    ASSERT_EQ(1, m.at(gpsAt));
    EXPECT_FLOAT_EQ(13.125f, FloatAt(m, gpsAt + 1));
    EXPECT_FLOAT_EQ(-52.25f, FloatAt(m, gpsAt + 5));
}

TEST(StationCommands, O7WithoutBothValuesKeepsThePosition) {
    LinkBench bench(Cable::SixWire);
    Gps.Longitude = 1.0f;
    Gps.Latitude = 2.0f;
    Bytes half;
    // Four of the eight bytes. If the first value were stored before the length was checked,
    // Longitude would become 50.
    AppendFloat(&half, 50.0f);
    bench.peer.sendData(Command('O', '7', half));
    ASSERT_TRUE(bench.serve());
    EXPECT_FLOAT_EQ(1.0f, Gps.Longitude);
    EXPECT_FLOAT_EQ(2.0f, Gps.Latitude);
}

// n, the numbers, the elevations and the azimuths (degrees x 50).
Bytes SatelliteFrame(const std::vector<int>& prns, const std::vector<int>& elevations,
                     const std::vector<int>& azimuths) {
    // The three blocks follow one another rather than going satellite by satellite, so n
    // satellites take 1 + 5n bytes.
    Bytes f{uint8_t(prns.size())};
    for (int p : prns)
        f.push_back(uint8_t(p));
    for (int e : elevations)
        AppendInt16(&f, e);
    for (int a : azimuths)
        AppendInt16(&f, a);
    return f;
}

// Starts with a run waiting for its trigger and one known satellite, so a test can tell a replaced
// list from an untouched one.
struct SatelliteListBench : LinkBench {
    SatelliteListBench() : LinkBench(Cable::SixWire) {
        RunControl.TriggerWait = 1;
        Gps.SatelliteCount = 1;
        Gps.SatellitePrn[0] = 7;
        Gps.SatelliteElevation[0] = 10.0f;
        Gps.SatelliteAzimuth[0] = 20.0f;
    }
    bool sendList(const Bytes& frame) {
        // The command and its list travel as two separate data blocks.
        peer.sendData(Command('L', '7'));
        peer.sendData(frame);
        return serve();
    }
};

TEST(StationCommands, L7ReplacesTheSatelliteListAndReleasesTheWaitingRun) {
    SatelliteListBench bench;
    // Angles are divided by 50: 2275 gives 45.5 and 17999 gives 359.98. The -50 needs a signed
    // reading, the number 200 an unsigned one.
    ASSERT_TRUE(bench.sendList(SatelliteFrame({5, 12, 200}, {2275, -50, 4500}, {9000, 17999, 0})));
    EXPECT_EQ(0, RunControl.TriggerWait);
    ASSERT_EQ(3, Gps.SatelliteCount);
    const int prns[] = {5, 12, 200};
    const float elevations[] = {45.5f, -1.0f, 90.0f};
    const float azimuths[] = {180.0f, 359.98f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prns[i], Gps.SatellitePrn[i]) << i;
        EXPECT_FLOAT_EQ(elevations[i], Gps.SatelliteElevation[i]) << i;
        EXPECT_FLOAT_EQ(azimuths[i], Gps.SatelliteAzimuth[i]) << i;
    }
    EXPECT_TRUE(bench.peer.frames.empty()); // no reply
}

TEST(StationCommands, L7WithAnEmptyListClearsItAndReleasesTheRun) {
    SatelliteListBench bench;
    // One byte holding the count 0, not an empty block.
    ASSERT_TRUE(bench.sendList(Bytes{0}));
    EXPECT_EQ(0, Gps.SatelliteCount);
    EXPECT_EQ(0, RunControl.TriggerWait);
}

TEST(StationCommands, L7FrameShorterThanItsCountChangesNothing) {
    SatelliteListBench bench;
    Bytes frame = SatelliteFrame({5, 12, 13}, {100, 200, 300}, {400, 500, 600});
    // Leaves 15 of the 16 bytes that a count of 3 calls for.
    frame.pop_back(); // the last azimuth breaks off
    ASSERT_TRUE(bench.sendList(frame));
    // The run goes on waiting, and the old satellite below is still complete: the length has to be
    // checked before anything is stored.
    EXPECT_EQ(1, RunControl.TriggerWait);
    ASSERT_EQ(1, Gps.SatelliteCount);
    EXPECT_EQ(7, Gps.SatellitePrn[0]);
    EXPECT_FLOAT_EQ(10.0f, Gps.SatelliteElevation[0]);
    EXPECT_FLOAT_EQ(20.0f, Gps.SatelliteAzimuth[0]);
}

// Receiver 1 with 2 channels, receiver 2 with 3; every header value and slot distinct.
struct CalibrationInMemoryBench : LinkBench {
    CalibrationInMemoryBench() : LinkBench(Cable::SixWire) {
        State.RadiometerType = 3;
        State.ChannelCountRx1 = 2;
        State.ChannelCountRx2 = 3;
        CalibrationSet& c = Calibration;
        c.ReceiverCalibrated[0] = 1;
        c.ReceiverCalibrated[1] = 2;
        c.CalibrationTime[0] = 800000000;
        c.CalibrationTime[1] = 810000000;
        const float header[8] = {293.15f, 294.25f, 1013.2f, 1000.0f, 295.5f, 296.0f, 77.35f, 77.5f};
        // Same order as in the reply: each quantity for receiver 1 and then receiver 2. Header
        // value k therefore stands at byte 11 + 2k.
        float* fields[8] = {&c.AirTempAtCalibration[0],
                            &c.AirTempAtCalibration[1],
                            &c.AirPressure[0],
                            &c.AirPressure[1],
                            &c.MeanHotLoadTemp[0],
                            &c.MeanHotLoadTemp[1],
                            &c.LN2Temp[0],
                            &c.LN2Temp[1]};
        for (int k = 0; k < 8; ++k)
            *fields[k] = header[k];
        for (int s = 0; s < MAX_CHANNELS; ++s) {
            c.Gain[s] = 0.001f * float(s + 1);
            c.Tn[s] = 100.0f + float(s);
            c.Tsys[s] = 500.0f + float(s);
            c.Alpha[s] = 0.5f + float(s) / 64.0f; // exact in binary: no rounding below the scale
            // Alternating flags, so that both setting and clearing one can be seen.
            c.ChannelCalibrated[s] = s % 2;
        }
    }
    Bytes summary() {
        peer.sendData(Command('L', '6'));
        // An empty result stands for a failed exchange or for anything but exactly one reply
        // frame; the tests check for it through the size.
        if (!serve() || peer.frames.size() != 1) return {};
        return peer.frames[0];
    }
};

// Radiometer type, two receiver flags, two 4-byte times and eight 2-byte header values: the
// channel values start at byte 27.
constexpr size_t VALUES_AT = 1 + 2 + 8 + 16;

TEST(StationCalibrationInMemory, L6WithNoReceiverSelectedSummarisesTheSetUnchanged) {
    CalibrationInMemoryBench bench;
    const CalibrationSet before = Calibration;
    const Bytes r = bench.summary();
    // Four quantities of two bytes for 2 and for 3 channels: 27 + 16 + 24 = 67 bytes.
    ASSERT_EQ(VALUES_AT + 4 * 2 * 2 + 4 * 3 * 2, r.size());
    EXPECT_EQ((Bytes{3, 1, 2}), Bytes(r.begin(), r.begin() + 3));
    EXPECT_EQ(800000000, Int32At(r, 3));
    EXPECT_EQ(810000000, Int32At(r, 7));
    // Temperatures are sent times 100 and cut off, not rounded: 293.15f lies just below its
    // decimal value and gives 29314. Pressures are sent times 50, so 1013.2 becomes 50660, which
    // exceeds a signed 16-bit value and reads back as -14876.
    const int header[8] = {29314, 29425, int16_t(50660), int16_t(50000), 29550, 29600, 7734, 7750};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(header[k], I16At(r, 11 + 2 * k)) << k;
    // Receiver 1: Gain, Tn, Tsys, Alpha of slots 0 and 1; then receiver 2's of slots 7 to 9.
    const int receiver1[8] = {5000, 10000, 1000, 1010, 5000, 5010, 5000, 5156};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(receiver1[i], I16At(r, VALUES_AT + 2 * i)) << i;
    // Gain is scaled by 5000000, Tn and Tsys by 10, Alpha by 10000. Slot 7 has the gain 0.008,
    // which gives 40000 and wraps to -25536; its Alpha of 0.609375 is cut to 6093.
    const int receiver2[12] = {40000 - 65536, 45000 - 65536, 50000 - 65536, 1070, 1080, 1090,
                               5070,          5080,          5090,          6093, 6250, 6406};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(receiver2[i], I16At(r, VALUES_AT + 16 + 2 * i)) << i;
    // With no receiver selected, L6 only reads the set.
    EXPECT_EQ(0, std::memcmp(&before, &Calibration, sizeof before));
}

// Decides where the pressure in the header comes from: the host's value if one was given,
// otherwise the station's own sensor.
struct PressureCase {
    const char* name;
    int32_t hostPressureGiven;
    float hostPressure;
};

class CalibrationInMemoryPressure : public ::testing::TestWithParam<PressureCase> {};

TEST_P(CalibrationInMemoryPressure, L6WithReceiver2SelectedUpdatesOnlyItsHeaderAndFlags) {
    CalibrationInMemoryBench bench;
    Calibration.ChannelCalibrated[12] = 1; // above receiver 2's channels: cleared
    AbsCalParams.CalibrateReceiver[1] = 1;
    AbsCalParams.HostPressureGiven = GetParam().hostPressureGiven;
    AbsCalParams.HostPressure = GetParam().hostPressure;
    AbsCalParams.LN2BoilingTemp = 76.5f;
    // Copied after the changes above, so a later difference can only come from the command.
    const CalibrationSet before = Calibration;
    // Read before the command, so that the new calibration time can be bounded from both sides
    // without knowing the exact second.
    const InstrumentTime start = NowSeconds();
    const Bytes r = bench.summary();
    ASSERT_FALSE(r.empty());

    const CalibrationSet& c = Calibration;
    // In the sensor case the host's value is 0, so a pressure of zero would reveal that the flag
    // had been ignored.
    const float pressure =
        GetParam().hostPressureGiven ? GetParam().hostPressure : Sensors.MetPressure;
    // The bench had set this flag to 2, so 1 is a real change.
    EXPECT_EQ(1, c.ReceiverCalibrated[1]);
    EXPECT_GE(c.CalibrationTime[1], start);
    EXPECT_LE(c.CalibrationTime[1], NowSeconds());
    EXPECT_FLOAT_EQ(Sensors.AirTemperature, c.AirTempAtCalibration[1]);
    EXPECT_FLOAT_EQ(pressure, c.AirPressure[1]);
    EXPECT_FLOAT_EQ(76.5f, c.LN2Temp[1]);
    EXPECT_FLOAT_EQ(296.0f, c.MeanHotLoadTemp[1]); // measured by the calibration, not here
    // All slots of the receiver are rewritten, not just those in use: slot 8 starts at 0 and has
    // to become 1, slot 12 starts at 1 and has to become 0.
    for (int ch = 0; ch < CHANNELS_PER_RECEIVER; ++ch)
        EXPECT_EQ(ch < 3 ? 1 : 0, c.ChannelCalibrated[SlotOf(2, ch)]) << ch;

    // Receiver 1's header and flags stay as they were.
    EXPECT_EQ(before.ReceiverCalibrated[0], c.ReceiverCalibrated[0]);
    EXPECT_EQ(before.CalibrationTime[0], c.CalibrationTime[0]);
    EXPECT_EQ(before.AirTempAtCalibration[0], c.AirTempAtCalibration[0]);
    EXPECT_EQ(before.AirPressure[0], c.AirPressure[0]);
    EXPECT_EQ(before.LN2Temp[0], c.LN2Temp[0]);
    for (int ch = 0; ch < CHANNELS_PER_RECEIVER; ++ch)
        EXPECT_EQ(before.ChannelCalibrated[ch], c.ChannelCalibrated[ch]) << ch;

    // The reply carries the updated header.
    EXPECT_EQ((Bytes{3, 1, 1}), Bytes(r.begin(), r.begin() + 3));
    EXPECT_EQ(c.CalibrationTime[1], Int32At(r, 7));
    // Follows the same steps as the reply: scaled in double, cut to an integer, then narrowed.
    // 950.5 gives 47525, which reads back as -18011.
    EXPECT_EQ(int(int16_t(int32_t(double(pressure) * 50.0))), I16At(r, 11 + 2 * 3));
    // The last header value, the 76.5 set above times 100.
    EXPECT_EQ(7650, I16At(r, 11 + 2 * 7));
}

INSTANTIATE_TEST_SUITE_P(Station, CalibrationInMemoryPressure,
                         ::testing::Values(PressureCase{"PressureFromTheHost", 1, 950.5f},
                                           PressureCase{"PressureFromTheSensor", 0, 0.0f}),
                         [](const ::testing::TestParamInfo<PressureCase>& info) {
                             // The name becomes part of the test's name, so it may contain only
                             // letters, digits and underscores.
                             return info.param.name;
                         });

} // namespace
