// GPS time (C9) and satellites in view (CA) over the simulated host link.
#include "core/config/hardware_config.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "sim/serial_peripherals.h"
#include "tests/hostlink/link_bench.h"
#include <gtest/gtest.h>

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using test::Bytes;
using test::Cable;

// Sends commands from the peer of a link bench, lets the instrument serve them and checks the
// bytes of the reply frames, along with the satellite list in Gps and the receiver's output
// switches. Start-up is not run, so the fixture sets the GPS configuration, opens port 2 and asks
// for the normal output itself. The derived fixture passes another scenario to the same set-up,
// one without a fix.
class GpsCommandTest : public ::testing::Test {
  protected:
    explicit GpsCommandTest(const std::string& scenario = R"({"peripherals": {"gps": 1}})")
        : bench(Cable::SixWire, true, scenario) {
        HwConfig.PcVersion = 1;
        HwConfig.GpsType = 2;
        InitSerialPort(2, 38400);
        SendGpsNormalOutput(1);
    }
    const sim::GpsReceiver& receiver() { return bench.qrv.world().serialPeripherals().gps; }
    LinkBench bench;
};

TEST_F(GpsCommandTest, C9RepliesTheReceiversTime) {
    bench.peer.sendCommand(Command('C', '9'), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    const Bytes& t = bench.peer.frames[0];
    ASSERT_EQ(6u, t.size());
    // The six bytes are year, month, day, hour, minute and second, the year without its century.
    const InstrumentTime gps = DateToSeconds(t[0], t[1], t[2], t[3], t[4], t[5]);
    // The simulated clock counts nanoseconds from DEFAULT_START_TIME.
    const double now = double(test::DEFAULT_START_TIME) + double(bench.now()) / 1e9;
    EXPECT_NEAR(now, double(gps), 2.0);
}

TEST_F(GpsCommandTest, CAReportsTheSatellitesAndSwitchesTheOutputBack) {
    bench.peer.sendCommand(Command('C', 'A'), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size());
    hostlink_test::ReplyReader r{bench.peer.frames[0]};
    const int n = r.u8();
    ASSERT_EQ(10, n);
    const int prns[] = {2, 5, 7, 9, 13, 15, 18, 21, 26, 29};
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(prns[i], r.u8());
    for (int i = 0; i < n; ++i) {
        // Angles travel as 16-bit integers in fiftieths of a degree: 45 degrees is 2250.
        const double elevation = r.i16() / 50.0;
        EXPECT_GE(elevation, 5.0);
        EXPECT_LE(elevation, 85.0);
        EXPECT_EQ(Gps.SatelliteElevation[i], float(elevation));
    }
    // The reply holds the PRNs, then the elevations, then the azimuths, so the loops must run in
    // this order.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(Gps.SatelliteAzimuth[i], float(r.i16() / 50.0));
    EXPECT_EQ(1, r.u8()); // the position was read
    // Nothing may follow: 1 + 10 + 20 + 20 + 1 = 52 bytes for ten satellites.
    EXPECT_EQ(bench.peer.frames[0].size(), r.at);
    EXPECT_EQ(10, Gps.SatelliteCount);
    EXPECT_TRUE(receiver().outputs("GLL") && receiver().outputs("ZDA"));
    EXPECT_FALSE(receiver().outputs("GSV"));
}

class GpsCommandWithoutFixTest : public GpsCommandTest {
  protected:
    GpsCommandWithoutFixTest()
        : GpsCommandTest(R"({"peripherals": {"gps": 1}, "gps": {"fix": 0}})") {}
};

TEST_F(GpsCommandWithoutFixTest, NoTimeNoReplyNoSatellitesNoPosition) {
    // A leftover count, so that the 0 expected at the end shows that CA cleared the list.
    Gps.SatelliteCount = 3;
    bench.peer.sendCommand(Command('C', '9'), 0);
    bench.peer.sendCommand(Command('C', 'A'), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(1u, bench.peer.frames.size()); // C9 had no time to reply
    // No satellites, then status 2 for a position that was not read.
    EXPECT_EQ((Bytes{0, 2}), bench.peer.frames[0]);
    EXPECT_EQ(0, Gps.SatelliteCount);
}

} // namespace
