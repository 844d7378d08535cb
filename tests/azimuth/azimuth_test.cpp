// The azimuth positioner against the simulated controller on COM3: finding it and switching it
// to 57600, referencing, scaled readings, speed classes, moves with arrival, drive faults and a
// controller that falls silent.
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "hostlink/serial_port.h"
#include "sim/azimuth_controller.h"
#include "sim/uart16550.h"
#include "tests/positioner/positioner_support.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr uint64_t S = sim::NS_PER_S;

class AzimuthTest : public testing::Test {
  protected:
    // The default scenario fits the azimuth controller. Derived fixtures pass another JSON text to
    // start without one or with a disturbed line.
    explicit AzimuthTest(const std::string& scenario = R"({"peripherals": {"azimuth": 1}})")
        : qrv(scenario) {}
    sim::AzimuthController& controller() { return qrv.world().azimuth(); }
    double TrueAzimuth() { return postest::Live(qrv.world(), "azimuth.angle"); }
    // Simulated time in nanoseconds, not host time, so the limits in these tests do not depend on
    // the speed of the machine.
    uint64_t Now() { return qrv.world().clock.now(); }
    // Found, switched and referenced as start-up leaves it.
    void Probe() {
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_EQ(ProbeAzimuth(), 1);
        // ProbeAzimuth is called directly here, without start-up around it, so the presence flag
        // is set by hand.
        State.AzimuthPresent = 1;
    }
    // The expected result of the wait is 0 for arrival; 1 is the result when the controller stops
    // answering.
    void MoveTo(float target, int32_t expect = 0) {
        StartAzimuthMove(target);
        EXPECT_EQ(WaitAzimuthArrival(target), expect) << target;
    }
    test::SimInstrument qrv;
};

TEST_F(AzimuthTest, ControllerAt19200IsSwitchedTo57600AndTheRateSaved) {
    qrv.world().scenario.put("azimuth.baud", 19200);
    // Built after the scenario change and on the same UART 3, so that the controller the program
    // finds there is the one at 19200.
    sim::AzimuthController fresh(qrv.world().clock, qrv.world().scenario, qrv.world().uart(3));
    LoadAzimuthBaudRate();
    EXPECT_EQ(Azimuth.AzimuthBaud, 9600) << "no AZI.BDR: 9600";
    ASSERT_EQ(ProbeAzimuth(), 1);
    EXPECT_EQ(fresh.baud(), 57600.0);
    EXPECT_EQ(qrv.world().uart(3).baud(), 57600.0);
    // 57600 is 0xE100, stored as a 32-bit value with the low byte first: 00 E1 00 00. The explicit
    // length is needed because the text begins with a NUL and would otherwise give an empty
    // string.
    EXPECT_EQ(qrv.readFile("QRV/AZI.BDR"), std::string("\x00\xE1\x00\x00", 4));
    EXPECT_EQ(Azimuth.AzimuthBaud, 57600);
    EXPECT_TRUE(fresh.referenced());
    EXPECT_EQ(qrv.row(4).substr(0, 24), "Azimuth. Contr.: 57600! ");
    // Column 18 is the first digit of the rate, after the 17 characters of the label.
    EXPECT_EQ(qrv.colourAt(18, 4), 10);
    // What the controller took whole: the search at 19200, the switch, then 57600.
    const auto& lines = fresh.lines();
    const auto at = std::find(lines.begin(), lines.end(), "BAUD57600");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "OR:0050");
    EXPECT_EQ(*(at + 1), "BOOT?");
}

TEST_F(AzimuthTest, SavedRateIsTriedFirst) {
    qrv.writeFile("QRV/AZI.BDR", std::string("\x00\xE1\x00\x00", 4));
    qrv.world().scenario.put("azimuth.baud", 57600);
    sim::AzimuthController fresh(qrv.world().clock, qrv.world().scenario, qrv.world().uart(3));
    LoadAzimuthBaudRate();
    EXPECT_EQ(Azimuth.AzimuthBaud, 57600);
    ASSERT_EQ(ProbeAzimuth(), 1);
    EXPECT_EQ(fresh.lines().at(0), "BOOT?") << "the first line came through at the saved rate";
}

class AbsentAzimuth : public AzimuthTest {
  protected:
    AbsentAzimuth() : AzimuthTest("{}") {}
};

TEST_F(AbsentAzimuth, NoAnswerAtAnyRateShowsDashesInRed) {
    // The first pass has no controller at all (peripheral 0, silent 0). The second has one fitted
    // that does not answer (1, 1). Both must look the same to the program.
    for (int silent : {0, 1}) {
        qrv.world().scenario.put("peripherals.azimuth", silent);
        qrv.world().scenario.put("azimuth.silent", silent);
        const uint64_t t0 = Now();
        EXPECT_EQ(ProbeAzimuth(), 0);
        EXPECT_LT(Now() - t0, 30 * S) << "the search is bounded";
        EXPECT_EQ(qrv.row(4).substr(17, 6), "------");
        EXPECT_EQ(qrv.colourAt(18, 4), 12);
        // A failed search must not leave a rate behind for the next start to load.
        EXPECT_FALSE(qrv.exists("QRV/AZI.BDR"));
    }
}

TEST_F(AzimuthTest, ScalesComeFromTheControllerAndPositionsFromRegister0x110) {
    Probe();
    // 262144 / 45 is about 5825.42 register units per degree, so 180 degrees are 1048576 units.
    // The speed scale is 24576 and the acceleration scale 1536.
    EXPECT_FLOAT_EQ(Azimuth.PositionScale, 4.0f * 65536.0f / 45.0f);
    EXPECT_FLOAT_EQ(Azimuth.SpeedScale, 6.0f * 4096.0f);
    EXPECT_FLOAT_EQ(Azimuth.AccelScale, 6.0f * 256.0f);
    // Cleared first, so that the 1 expected below comes from this move and not from the probe.
    Azimuth.AzimuthEvent = 0;
    MoveTo(180.0f);
    EXPECT_EQ(Azimuth.AzimuthEvent, 1) << "the end of a move is an event for the next poll";
    EXPECT_NEAR(TrueAzimuth(), 180.0, 0.2);
    EXPECT_FLOAT_EQ(ReadAzimuthPosition(), 180.0f);
    // 180 degrees are reported as 9000, which is 50 counts per degree.
    EXPECT_EQ(Azimuth.ReportedAzimuth, 9000);
    EXPECT_EQ(Positioner.MotionFlags & MOTION_AZIMUTH, 0);
}

TEST_F(AzimuthTest, FullTurnTargetIsStoredAsZero) {
    Probe();
    MoveTo(350.0f);
    MoveTo(360.0f);
    EXPECT_FLOAT_EQ(Azimuth.CurrentAzimuth, 0.0f);
    EXPECT_EQ(Azimuth.ReportedAzimuth, 0);
    // The axis may stop slightly to either side of north, so 0.1 and 359.9 are both good results.
    const double t = TrueAzimuth();
    EXPECT_TRUE(t < 0.2 || t > 359.8) << t;
}

struct SpeedCase {
    float distance;
    int32_t speedClass;
};
class SpeedClasses : public AzimuthTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedClasses, SpeedAndAccelerationFollowTheMovesLength) {
    // The class is checked on the bare function first, then through the registers that a real move
    // of the same length writes.
    EXPECT_EQ(AzimuthSpeedClass(GetParam().distance), GetParam().speedClass);
    Probe();
    MoveTo(100.0f);
    StartAzimuthMove(100.0f + GetParam().distance);
    const int32_t v = GetParam().speedClass;
    // Speed is the class times 24576 and both accelerations are the class times 1536. Class 20
    // gives 491520 and 30720, class 2 gives 49152 and 3072.
    EXPECT_EQ(controller().registerValue(0x125), uint32_t(v * 24576));
    EXPECT_EQ(controller().registerValue(0x127), uint32_t(v * 1536));
    EXPECT_EQ(controller().registerValue(0x128), uint32_t(v * 1536));
    EXPECT_NE(Positioner.MotionFlags & MOTION_AZIMUTH, 0);
    EXPECT_EQ(WaitAzimuthArrival(100.0f + GetParam().distance), 0);
}

// The values sit around the steps between classes: 2.0 is already class 3 while 1.5 is class 2,
// and 5.0 is class 5 while 4.9 is still 3. A move of 6.0 degrees gets the same class as one of 90.
INSTANTIATE_TEST_SUITE_P(, SpeedClasses,
                         testing::Values(SpeedCase{1.5f, 2}, SpeedCase{2.0f, 3}, SpeedCase{4.9f, 3},
                                         SpeedCase{5.0f, 5}, SpeedCase{6.0f, 20},
                                         SpeedCase{90.0f, 20}));

// Answers every line with one fixed reply.
class FixedReply : public sim::SerialFarEnd {
  public:
    FixedReply(sim::Uart16550& uart, std::string reply) : uart_(uart), reply_(std::move(reply)) {
        // Takes the place of the simulated controller at the port for as long as this object
        // lives.
        uart_.attachFarEnd(this);
    }
    // Detaching keeps the UART from calling an object that is gone. Each pass of the test loop
    // attaches its own replacement.
    ~FixedReply() override { uart_.attachFarEnd(nullptr); }
    void byteFromUart(uint8_t byte, bool, uint64_t) override {
        // What was asked does not matter; the carriage return that ends a line sets off the reply.
        if (byte != '\r') return;
        for (char c : reply_ + "\r")
            uart_.sendToUart(uint8_t(c));
    }

  private:
    sim::Uart16550& uart_;
    std::string reply_;
};

TEST_F(AzimuthTest, RegisterValuesAreTheLastEightHexDigitsOfTheReply) {
    // No probe has run in this test, so the port is set up by hand.
    InitSerialPort(AZIMUTH_PORT, 57600);
    struct Case {
        const char* reply;
        int32_t value;
    };
    // FFFFF000 is read as a signed 32-bit number, hence -4096, with or without the register
    // prefix. In 0000G0A1 the G is no hex digit and adds nothing, which leaves 0xA1. A reply
    // shorter than eight digits is taken whole.
    for (const Case& c : {Case{"0110:FFFFF000", -4096}, Case{"FFFFF000", -4096},
                          Case{"0054:00000004", 4}, Case{"12:0000G0A1", 0xA1}, Case{"7F", 0x7F}}) {
        FixedReply far(qrv.world().uart(3), c.reply);
        EXPECT_EQ(ReadAzimuthRegister(0x110), c.value) << c.reply;
    }
}

TEST_F(AzimuthTest, DriveFaultDuringAMoveIsResetAndTheMoveCompleted) {
    Probe();
    MoveTo(10.0f);
    // Set only after the first move, so that the fault falls into the second one.
    qrv.world().scenario.put("azimuth.drive_fault", 1);
    MoveTo(120.0f);
    EXPECT_NEAR(TrueAzimuth(), 120.0, 0.5);
    // The simulation takes the entry back to 0 when the fault has happened. Without this check the
    // test would also pass if no fault had occurred.
    EXPECT_EQ(qrv.world().scenario.number("azimuth.drive_fault"), 0.0) << "it struck";
}

TEST_F(AzimuthTest, ControllerThatStopsAnsweringMidMoveEndsTheWaitBounded) {
    Probe();
    MoveTo(10.0f);
    StartAzimuthMove(190.0f);
    const uint64_t t0 = Now();
    // WaitAzimuthArrival does not return until the move is over, so the controller is silenced
    // from a clock hook, three simulated seconds into the move.
    qrv.world().clock.addServiceHook([&] {
        if (Now() > t0 + 3 * S) qrv.world().scenario.put("azimuth.silent", 1);
    });
    EXPECT_EQ(WaitAzimuthArrival(190.0f), 1);
    EXPECT_LT(Now() - t0, 60 * S);
    // The limits lie between the start at 10 and the target at 190 degrees: the axis had left the
    // start when the replies stopped, but had not arrived.
    EXPECT_GT(Azimuth.CurrentAzimuth, 10.5f) << "the last position measured, not a zero";
    EXPECT_LT(Azimuth.CurrentAzimuth, 189.0f);
    EXPECT_EQ(Positioner.MotionFlags & MOTION_AZIMUTH, 0);
}

TEST_F(AzimuthTest, PointToMovesBothAxes) {
    acqtest::StartBoard(qrv.world(), 3, 1, 0);
    postest::SetStepConstants();
    State.ElevationOk = ReferenceElevation();
    Probe();
    PointTo(75.0f, 30.0f);
    EXPECT_NEAR(TrueAzimuth(), 75.0, 0.2);
    EXPECT_FLOAT_EQ(Azimuth.CurrentAzimuth, 75.0f);
    EXPECT_NEAR(postest::Live(qrv.world(), "mirror.elevation"), 30.0, 1e-6);
    EXPECT_EQ(Positioner.MotionFlags, 0);
    // The azimuth alone, and an azimuth below 0 that is started but not waited for.
    PointTo(200.0f, 30.0f);
    EXPECT_NEAR(TrueAzimuth(), 200.0, 0.2);
    PointTo(-2.0f, 30.0f);
    // The flag is still set when PointTo returns, which shows that the move was started and nobody
    // waited for its end.
    EXPECT_NE(Positioner.MotionFlags & MOTION_AZIMUTH, 0);
}

TEST_F(AzimuthTest, WithHostAcknowledgementPointToWaitsForTheHost) {
    acqtest::StartBoard(qrv.world(), 3, 1, 0);
    postest::SetStepConstants();
    Probe();
    Positioner.HostAckAzimuth = 1;
    State.OperatingMode = MODE_RUNNING;
    const uint64_t t0 = Now();
    bool sawAck = false;
    // The hook plays the host. It clears the acknowledge flag after 20 seconds, and it samples
    // AckWait on the way because PointTo has reset it by the time it returns.
    qrv.world().clock.addServiceHook([&] {
        if (Positioner.AckWait) sawAck = true;
        if (Now() > t0 + 20 * S) Positioner.MotionFlags &= uint8_t(~MOTION_AZIMUTH_ACK);
    });
    PointTo(45.0f, 0.0f);
    EXPECT_TRUE(sawAck);
    EXPECT_GE(Now() - t0, 20 * S) << "held until the host acknowledged";
    EXPECT_EQ(Positioner.AckWait, 0);
    EXPECT_NEAR(TrueAzimuth(), 45.0, 0.2);
}

} // namespace

namespace {

class NoisyAzimuth : public AzimuthTest {
  protected:
    NoisyAzimuth()
        : AzimuthTest(R"({"peripherals": {"azimuth": 1}, "azimuth": {"line_errors": 0.02}})") {}
};

// Garbled replies now and then: whatever they make of the scales and readings, every move
// ends within its bounds and the program goes on.
TEST_F(NoisyAzimuth, NoisyRepliesEndEveryMoveBounded) {
    ASSERT_EQ(ProbeAzimuth(), 1);
    for (float target : {90.0f, 45.0f, 300.0f}) {
        const uint64_t t0 = Now();
        StartAzimuthMove(target);
        // The result is ignored on purpose: with garbled replies the wait may end either way, and
        // only its length and the cleared flag count.
        WaitAzimuthArrival(target);
        EXPECT_LT(Now() - t0, 200 * S) << target;
        EXPECT_EQ(Positioner.MotionFlags & MOTION_AZIMUTH, 0);
    }
}

} // namespace
