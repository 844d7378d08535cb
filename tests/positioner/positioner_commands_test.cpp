// The mirror and azimuth commands through the host link: moves that run inside the handler,
// the motion report served while they run, and the refusals of a second move.
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "devices/azimuth.h"
#include "measure/measurement_definition.h"
#include "sim/azimuth_controller.h"
#include "tests/hostlink/link_bench.h"
#include "tests/positioner/positioner_support.h"

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// Encodes an angle as the link carries it: hundredths of a degree, rounded, in 16 bits with the
// low byte first. 90.0 becomes 9000 = 0x2328 and is sent as 28 23; -30.0 becomes -3000 = 0xF448
// and is sent as 48 F4. Only the low 16 bits are kept, so angles must stay within about +-327.
Bytes Angle(double degrees) {
    const int v = int(std::lround(degrees * 100.0));
    return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
}

// A six-wire link bench with a type 3 board whose elevation is already referenced, so each test
// starts at -90 degrees, step 0. The base class comes first because it provides the instrument on
// which the board is started.
struct MirrorBench : LinkBench {
    explicit MirrorBench(const std::string& scenario = "{}")
        : LinkBench(Cable::SixWire, true, scenario) {
        acqtest::StartBoard(qrv.world(), 3, 1, 0);
        postest::SetStepConstants();
        State.ElevationOk = ReferenceElevation();
    }
    // The angle the simulation holds, independent of what the program has recorded in Positioner.
    double Live(const char* name) { return postest::Live(qrv.world(), name); }
};

TEST(MirrorCommands, H1MovesTheElevationAndG2ReportsTheMoveWhileItRuns) {
    MirrorBench bench;
    bench.peer.sendData(Command('H', '1', Angle(90.0)));
    // Queued behind H1, so these polls are answered from inside its handler while the mirror
    // turns, and the late ones after it. Each brings one frame; H1 itself brings none.
    for (int i = 0; i < 30; ++i)
        bench.peer.sendCommand(Command('G', '2'), 1);
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.elevation"), 90.0, 1e-6);
    ASSERT_EQ(bench.peer.frames.size(), 30u);
    int during = 0;
    int previous = -9000;
    for (const Bytes& f : bench.peer.frames) {
        ReplyReader r{f};
        const int flags = r.u8();
        // The reply begins with the motion flags and carries one 16-bit angle for each moving
        // axis, so with nothing moving it is a single byte.
        if (flags == 0) {
            EXPECT_TRUE(r.done());
            continue;
        }
        ++during;
        EXPECT_EQ(flags, MOTION_ELEVATION);
        const int angle = r.i16();
        EXPECT_TRUE(r.done()) << "one angle for the one moving axis";
        EXPECT_GE(angle, previous) << "the estimate runs towards the target";
        // The estimate comes from elapsed time and may run past the target, here by at most 5
        // degrees.
        EXPECT_LE(angle, 9000 + 500);
        previous = angle;
    }
    // Without enough replies from during the move, the checks in the loop would prove nothing.
    EXPECT_GT(during, 5);
    EXPECT_GT(previous, -9000);
    bench.peer.sendCommand(Command('G', '2'), 1);
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(bench.peer.frames.back(), (Bytes{0})) << "after the move: nothing moves";
}

TEST(MirrorCommands, ASecondMoveIsRefusedWhileTheFirstRuns) {
    MirrorBench bench;
    bench.peer.sendData(Command('H', '1', Angle(60.0)));
    bench.peer.sendData(Command('H', '2', Angle(-30.0)));
    bench.peer.sendData(Command('H', '7'));
    // H2 and H7 arrive while H1 is still running and are dropped, not kept for later: the mirror
    // ends at 60, neither at H2's -30 nor at the reference position.
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.elevation"), 60.0, 1e-6);
    EXPECT_NEAR(Positioner.CurrentElevation, 60.0f, 1e-4);
    // Once idle, H2 and H7 are taken.
    bench.peer.sendData(Command('H', '2', Angle(-30.0)));
    // Served to its end before H7 is sent, since an H7 queued right behind it would be refused as
    // before.
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.elevation"), -30.0, 1e-6);
    bench.peer.sendData(Command('H', '7'));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(State.ElevationOk, 1);
    EXPECT_NEAR(bench.Live("mirror.elevation"), -90.0, 1e-6);
    EXPECT_EQ(Positioner.ElevationSteps, 0);
}

TEST(MirrorCommands, G3ReportsTheAskedAxesInTheirOrder) {
    MirrorBench bench;
    // The reported values are set directly, so the test covers only the choice of axes and their
    // encoding, without any move.
    Positioner.ReportedElevation = 1234;
    Positioner.ReportedExtAxis = -5;
    Positioner.ReportedIrr = 4500;
    Azimuth.ReportedAzimuth = 9000;
    // The mask selects the axes: 0x02 is the IRR mirror and 0x04 the azimuth, while 0x17 asks for
    // all four. An empty mask still gets a reply, but one without data.
    bench.peer.sendCommand(Command('G', '3', {0x17}), 1);
    bench.peer.sendCommand(Command('G', '3', {0x06}), 1);
    bench.peer.sendCommand(Command('G', '3', {0x00}), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 3u);
    // Elevation, second axis, IRR mirror, azimuth, low byte first: 0x04D2 = 1234, 0xFFFB = -5,
    // 0x1194 = 4500, 0x2328 = 9000.
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0xD2, 0x04, 0xFB, 0xFF, 0x94, 0x11, 0x28, 0x23}));
    EXPECT_EQ(bench.peer.frames[1], (Bytes{0x94, 0x11, 0x28, 0x23}));
    EXPECT_TRUE(bench.peer.frames[2].empty());
}

TEST(MirrorCommands, FaMovesTheIrrMirrorWithinItsRange) {
    MirrorBench bench;
    HwConfig.IrrMotorDrive = 1;
    State.IrrOk = ReferenceIrr();
    ASSERT_EQ(State.IrrOk, 1);
    // The refused angle must leave the mirror near 0, where referencing put it.
    bench.peer.sendData(Command('F', 'A', Angle(185.0)));
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.irr"), 0.0, 0.3) << "185 degrees is outside -90.1..180.1";
    // FA accepts angles down to -90.1, a wider range than the 0..90 within which the mirror
    // follows an elevation target.
    bench.peer.sendData(Command('F', 'A', Angle(-90.0)));
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.irr"), -90.0, 0.3);
    EXPECT_EQ(Positioner.MotionFlags, 0);
    bench.peer.sendData(Command('F', 'A', Angle(45.0)));
    ASSERT_TRUE(bench.serve());
    EXPECT_NEAR(bench.Live("mirror.irr"), 45.0, 0.3);
    EXPECT_NEAR(Positioner.CurrentIrrAngle, 45.0f, 0.3f);
}

TEST(MirrorCommands, H1OnTheTypeWithASecondAxisMovesThatAxis) {
    // Built on LinkBench directly, because MirrorBench would start a type 3 board, which is not
    // the type with the second axis.
    LinkBench bench(Cable::SixWire);
    acqtest::StartBoard(bench.qrv.world(), 10, 1, 0);
    postest::SetStepConstants();
    State.ElevationOk = ReferenceElevation();
    State.ExtAxisOk = ReferenceExtAxis();
    bench.peer.sendData(Command('H', '1', Angle(30.0)));
    // The second axis is slow, so serving gets a longer limit here. The calibration mirror stays
    // at its reference, whereas PointTo() on this type turns it to 90.
    ASSERT_TRUE(bench.serve(120 * S));
    EXPECT_NEAR(postest::Live(bench.qrv.world(), "mirror.ext"), 30.0, 0.2);
    EXPECT_FLOAT_EQ(Positioner.ExtReferenceAngle, 30.0f);
    EXPECT_NEAR(postest::Live(bench.qrv.world(), "mirror.elevation"), -90.0, 1e-6)
        << "the calibration mirror stays";
}

// Adds a simulated azimuth controller to the scenario. The probe's result must be stored, because
// the azimuth commands send nothing while State.AzimuthPresent is 0.
struct AzimuthBench : MirrorBench {
    AzimuthBench() : MirrorBench(R"({"peripherals": {"azimuth": 1}})") {
        State.AzimuthPresent = ProbeAzimuth();
    }
};

TEST(AzimuthCommands, HbMovesTheAzimuthAndG2AndHdReportIt) {
    AzimuthBench bench;
    ASSERT_EQ(State.AzimuthPresent, 1);
    bench.peer.sendData(Command('H', 'B', Angle(270.0)));
    for (int i = 0; i < 10; ++i)
        bench.peer.sendCommand(Command('G', '2'), 1);
    ASSERT_TRUE(bench.serve(120 * S));
    EXPECT_NEAR(bench.Live("azimuth.angle"), 270.0, 0.2);
    bool sawMoving = false;
    for (const Bytes& f : bench.peer.frames)
        if (!f.empty() && f[0] == MOTION_AZIMUTH) {
            sawMoving = true;
            // One byte of flags and one 16-bit angle, as only the azimuth moves.
            EXPECT_EQ(f.size(), 3u);
        }
    EXPECT_TRUE(sawMoving);
    // Drops the G2 replies, so that the next two frames are those of G3 and HD.
    bench.peer.frames.clear();
    bench.peer.sendCommand(Command('G', '3', {0x04}), 1);
    bench.peer.sendCommand(Command('H', 'D'), 1);
    ASSERT_TRUE(bench.serve());
    ASSERT_EQ(bench.peer.frames.size(), 2u);
    // The azimuth is reported in fiftieths of a degree, unlike the mirrors' hundredths. 13500 is
    // 0x34BC, low byte first.
    EXPECT_EQ(bench.peer.frames[0], (Bytes{0xBC, 0x34})) << "270 x 50 = 13500";
    ReplyReader hd{bench.peer.frames[1]};
    // Only these three bits are checked; the mask leaves the others of the status byte open.
    EXPECT_EQ(hd.u8() & 0x0E, 0x0E) << "ready and referenced";
    EXPECT_NEAR(hd.f32(), 270.0f, 0.2f);
    // The position in counts follows from the controller's own scale. The tolerance of one part in
    // a thousand is 0.27 degrees at this angle.
    const double counts = 270.0 * bench.qrv.world().azimuth().countsPerDegree();
    EXPECT_NEAR(double(hd.i32()), counts, counts * 1e-3);
    EXPECT_EQ(hd.i32(), 0) << "no fault";
    EXPECT_EQ(hd.i32(), 0) << "arrived";
    EXPECT_TRUE(hd.done());
}

TEST(AzimuthCommands, HbDuringAMirrorMoveIsReachedAtTheMovesEnd) {
    AzimuthBench bench;
    bench.peer.sendData(Command('H', '1', Angle(45.0)));
    bench.peer.sendData(Command('H', 'B', Angle(120.0)));
    bench.peer.sendData(Command('H', 'B', Angle(10.0))); // refused: the azimuth is moving
    // The first HB is taken although the mirror is moving, as a different axis is concerned.
    // Ending at 120 and not at 10 shows that the second one was refused.
    ASSERT_TRUE(bench.serve(120 * S));
    EXPECT_NEAR(bench.Live("mirror.elevation"), 45.0, 1e-6);
    EXPECT_NEAR(bench.Live("azimuth.angle"), 120.0, 0.2);
    EXPECT_EQ(Positioner.MotionFlags, 0);
}

TEST(AzimuthCommands, HeReferencesAndWithoutAPositionerNothingIsSent) {
    AzimuthBench bench;
    bench.peer.sendData(Command('H', 'E'));
    ASSERT_TRUE(bench.serve(120 * S));
    EXPECT_EQ(bench.qrv.row(14).substr(0, 32), "Referencing Azi. Posit.: SUCCESS");
    // Taken after the referencing, whose own lines are thus part of the count. With the positioner
    // marked absent, none may be added.
    const size_t lines = bench.qrv.world().azimuth().lines().size();
    State.AzimuthPresent = 0;
    bench.peer.sendData(Command('H', 'B', Angle(90.0)));
    bench.peer.sendData(Command('H', 'E'));
    bench.peer.sendData(Command('H', 'H'));
    bench.peer.sendCommand(Command('H', 'D'), 1);
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(bench.qrv.world().azimuth().lines().size(), lines);
    // The full reply even without a positioner: a status byte, a float and three 32-bit integers,
    // 1 + 4 * 4 = 17 bytes.
    EXPECT_EQ(bench.peer.frames.back().size(), 17u) << "HD still answers";
}

} // namespace
