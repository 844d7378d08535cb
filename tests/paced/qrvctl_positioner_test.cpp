// qrvctl's mirror and azimuth commands against qrv on the simulator with the azimuth positioner
// attached, paced to real time over RFC 2217 on loopback; the control channel tells where the
// axes truly stand.
#include "tests/paced/paced_qrv.h"
#include <csignal>

namespace {

class QrvctlPositioner : public pacedtest::PacedQrv {
  protected:
    QrvctlPositioner() : PacedQrv("qrvctl-positioner") {
        write("scenario.json", R"({"peripherals": {"azimuth": 1}, "azimuth": {"baud": 19200}})");
    }
};

TEST_F(QrvctlPositioner, MovesTheMirrorsAndTheAzimuthAndReportsWhereTheyStand) {
    ASSERT_NO_FATAL_FAILURE(start({"--scenario", root + "/scenario.json"}));
    // Start-up has referenced both axes by the time it hands over to the main loop.
    const auto status = qrvctl({"--json", "status"});
    ASSERT_EQ(status.status, 0) << status.err;
    const auto s = nlohmann::json::parse(status.out);
    ASSERT_EQ(s["ElevationOk"], 1);
    ASSERT_EQ(s["AzimuthPresent"], 1);
    auto moved = qrvctl({"--json", "move", "elevation", "30"});
    ASSERT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_NEAR(nlohmann::json::parse(moved.out)["Elevation"].get<double>(), 30.0, 0.01);
    EXPECT_NEAR(live("mirror.elevation"), 30.0, 1e-3);

    auto azimuth = qrvctl({"--json", "azimuth", "move", "135.5"});
    ASSERT_EQ(azimuth.status, 0) << azimuth.out << azimuth.err;
    const auto a = nlohmann::json::parse(azimuth.out);
    EXPECT_NEAR(a["Azimuth"].get<double>(), 135.5, 0.01);
    EXPECT_EQ(a["LastArrival"], 0);
    EXPECT_TRUE(a["Referenced"].get<bool>());
    EXPECT_NEAR(live("azimuth.angle"), 135.5, 0.2);

    auto reference = qrvctl({"reference"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_NE(reference.out.find("elevation -90.00"), std::string::npos) << reference.out;
    EXPECT_NEAR(live("mirror.elevation"), -90.0, 1e-3);

    auto bad = qrvctl({"move", "elevation", "200"});
    EXPECT_EQ(bad.status, 2) << bad.out << bad.err;
    qrv->signal(SIGTERM);
    EXPECT_EQ(qrv->wait(), 0);
}

} // namespace
