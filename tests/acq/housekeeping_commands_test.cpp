// The host's housekeeping commands over the simulated link: raw voltages (DC, M3), sensor
// readings (D2, D4) as the sensor scaling converts them (also after D5 or a start-up with a new
// SENSOR.SCL), the summary (M2), and direct control of the switch register (I5, M5) and the
// blower heater (J2), checked at the board model.
#include "acq/board.h"
#include "acq/integration.h"
#include "core/config/hardware_config.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "devices/sensors.h"
#include "tests/hostlink/link_bench.h"
#include "tests/support/acq_support.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace hostlink_test;
using test::Bytes;
using test::Cable;

// With both noise sources at zero, the tolerances in the tests only have to cover converter steps,
// truncation and float rounding.
constexpr const char* QUIET =
    R"({"sensors": {"voltage_noise_mv": 0, "receiver_temperature_noise": 0}})";

// Low byte first, as the link expects the M5 register value: Int32Bytes(3) gives 3, 0, 0, 0.
Bytes Int32Bytes(int32_t v) {
    return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class HousekeepingCommands : public testing::Test {
  protected:
    // The bench member is already constructed when this body runs, although it is declared last.
    // The board is started directly, without going through the program's start-up.
    HousekeepingCommands() { acqtest::StartBoard(bench.qrv.world()); }
    sim::World& world() { return bench.qrv.world(); }
    // The voltage comes from the board model at the bench's present time, so it is an expected
    // value independent of the program's own conversion path.
    double Volts(int input) { return world().board().housekeeping().volts(input, bench.now()); }
    // Sends one command and returns the single frame it answered.
    Bytes Ask(const Bytes& command) {
        // Old frames are dropped first, so the count below covers this command alone. Without a
        // reply the result is empty, and a caller's ASSERT on the size stops the test before
        // anything is decoded.
        bench.peer.frames.clear();
        bench.peer.sendData(command);
        EXPECT_TRUE(bench.serve());
        EXPECT_EQ(bench.peer.frames.size(), 1u);
        return bench.peer.frames.empty() ? Bytes{} : bench.peer.frames[0];
    }
    void Send(const Bytes& command) {
        bench.peer.sendData(command);
        // A failed ASSERT here leaves only this helper, and the calling test goes on. Replies are
        // neither cleared nor counted.
        ASSERT_TRUE(bench.serve());
    }
    LinkBench bench{Cable::SixWire, true, QUIET};
};

// A voltage on the wire (x 10000, truncated) against the input's true voltage: within one count
// and the converter's half step.
void ExpectWireVolts(int wire, double volts, const char* what) {
    // One count for the truncation plus half a converter step: 10000 / 13107.2 is 0.763 count,
    // half of that 0.381, together 1.381.
    EXPECT_NEAR(wire, volts * 10000.0, 1.4) << what;
}

TEST_F(HousekeepingCommands, DCReportsTheNineInputVoltages) {
    const Bytes reply = Ask(Command('D', 'C'));
    // Nine unsigned 16-bit values. Input 3 is sent twice, at the start as a receiver temperature
    // and again as the last value, so the nine values come from eight inputs.
    ASSERT_EQ(reply.size(), 18u);
    ReplyReader r{reply};
    ExpectWireVolts(r.u16(), Volts(3), "receiver 1 temperature input");
    ExpectWireVolts(r.u16(), Volts(2), "receiver 2 temperature input");
    for (int input : {8, 7, 4, 1, 5, 6, 3})
        ExpectWireVolts(r.u16(), Volts(input), ("input " + std::to_string(input)).c_str());
}

TEST_F(HousekeepingCommands, M3ReportsOneInputAsAFloat) {
    for (int input : {1, 4, 8, 3, 2}) {
        const Bytes reply = Ask(Command('M', '3', {uint8_t(input), 5}));
        ASSERT_EQ(reply.size(), 4u);
        ReplyReader r{reply};
        // A float is not truncated to a wire count, so the margin is just over half a converter
        // step, about 46 microvolts.
        EXPECT_NEAR(r.f32(), Volts(input), 0.6 / 13107.2) << "input " << input;
    }
    // An unknown input number still gets its one reply frame, which Ask checks; only the value in
    // it is zero.
    ReplyReader none{Ask(Command('M', '3', {9, 5}))};
    EXPECT_EQ(none.f32(), 0.0f) << "an input the board does not have";
}

TEST_F(HousekeepingCommands, D4AndD2ReportTheSensorsReadAfresh) {
    // The values are changed after the board has started, so a reply built from earlier readings
    // would not match them.
    world().scenario.put("targets.ambient.temperature", 296.25);
    world().scenario.put("sensors.receiver_temperature.0", 304.5);
    world().scenario.put("sensors.receiver_temperature.1", 301.75);
    world().scenario.put("sensors.air_temperature", 283.4);
    world().scenario.put("sensors.pressure", 1013.2);
    world().scenario.put("sensors.humidity", 71.5);
    const Bytes d4 = Ask(Command('D', '4'));
    ASSERT_EQ(d4.size(), 12u);
    ReplyReader r{d4};
    // Temperatures and humidity travel x 100 and pressure x 50: 1013.2 becomes 50660, which is
    // beyond a signed 16-bit value and is therefore read with u16().
    EXPECT_NEAR(r.i16(), 29625, 2);
    EXPECT_NEAR(r.i16(), 30450, 2);
    EXPECT_NEAR(r.i16(), 30175, 2);
    EXPECT_NEAR(r.i16(), 28340, 2);
    EXPECT_NEAR(r.u16(), 50660, 2);
    EXPECT_NEAR(r.i16(), 7150, 2);
    EXPECT_EQ(Sensors.ReceiverTempsSent, 0) << "fresh receiver temperatures for the next poll";

    // The first voltage of receiver 1 and the last of receiver 2 are marked, which pins both ends
    // of the 2 x 7 block: 1.2345 V arrives as 12345 in place 0, 0.5 V as 5000 in place 13, with
    // zeros between.
    Integration.MonitorVoltages[0][0] = 1.2345f;
    Integration.MonitorVoltages[1][6] = 0.5f;
    const Bytes d2 = Ask(Command('D', '2'));
    ASSERT_EQ(d2.size(), size_t(2 * (7 + 7) + 12));
    ReplyReader v{d2};
    EXPECT_EQ(v.i16(), 12345);
    for (int i = 1; i < 13; ++i)
        EXPECT_EQ(v.i16(), 0);
    EXPECT_EQ(v.i16(), 5000);
    // The sensor block of D4 follows the voltages, so its first value is again the ambient target.
    EXPECT_NEAR(v.i16(), 29625, 2);
}

TEST_F(HousekeepingCommands, M2SendsTheTimeTheHousekeepingBlocksAndTheInfraredReadings) {
    State.CurrentTime = 819267300;
    State.FreeDiskSpace = 654321;
    State.IrrInstalled = 1;
    State.IrrCount = 2;
    // The second infrared sensor has to be set twice, in the program's configuration and in the
    // simulated instrument.
    HwConfig.SecondIrr = 1;
    world().scenario.put("sensors.second_irr", 1);
    world().scenario.put("sensors.irr_temperature.0", -20.0);
    world().scenario.put("sensors.irr_temperature.1", -30.0);
    Sensors.AirTemperatureMean = 288.25f;
    // A cleared flag means the block is still to be sent. The receiver temperatures count as sent
    // and the meteorological values do not, so just one bit is expected in the status byte.
    Sensors.ReceiverTempsSent = 1;
    Sensors.MeteoValuesSent = 0;
    Sensors.MetPressure = 1002.0f;
    const Bytes reply = Ask(Command('M', '2'));
    ReplyReader r{reply};
    EXPECT_EQ(r.i32(), 819267300);
    EXPECT_EQ(r.u8(), 0x02) << "only the meteorological values are new, no rain";
    EXPECT_EQ(r.i16(), 28825);
    EXPECT_EQ(r.u16(), 50100);
    // The reader's position counts bytes, so each skipped 16-bit value takes two.
    r.at += 3 * 2; // humidity mean, wind speed and direction
    EXPECT_EQ(r.i32(), 654321) << "free disk space, KB";
    r.at += 3 * 2; // the three angles
    EXPECT_EQ(r.u8(), 2);
    EXPECT_NEAR(r.i16(), -2000, 2);
    EXPECT_NEAR(r.i16(), -3000, 2);
    // Nothing may follow the second infrared reading, which fixes the length at 30 bytes for two
    // sensors.
    EXPECT_TRUE(r.done());
    EXPECT_EQ(Sensors.MeteoValuesSent, 0) << "the summary leaves the poll's blocks to the poll";
}

TEST_F(HousekeepingCommands, I5AndM5SetTheSwitchRegister) {
    // The rows build on one another, so their order matters. I5 changes one bit and keeps the
    // other: after {1, 1} gives 1, {2, 1} gives 3. A state of 7 clears the bit as 0 does. M5
    // replaces the whole register value.
    const struct {
        Bytes command;
        Bytes frame; // M5's following frame
        int expected;
    } steps[] = {
        {Command('I', '5', {1, 1}), {}, 1},    {Command('I', '5', {2, 1}), {}, 3},
        {Command('I', '5', {1, 0}), {}, 2},    {Command('I', '5', {2, 7}), {}, 0},
        {Command('M', '5'), Int32Bytes(3), 3}, {Command('M', '5'), Int32Bytes(2), 2},
        {Command('M', '5'), Int32Bytes(1), 1}, {Command('M', '5'), Int32Bytes(0), 0},
    };
    for (const auto& step : steps) {
        bench.peer.sendData(step.command);
        // The data frame is queued before serve() runs, so that M5 finds it in the same call.
        if (!step.frame.empty()) bench.peer.sendData(step.frame);
        ASSERT_TRUE(bench.serve());
        EXPECT_EQ(world().board().switches(), step.expected) << step.command[0] << step.command[1];
    }
    EXPECT_TRUE(bench.peer.frames.empty()) << "no replies";
}

TEST_F(HousekeepingCommands, J2SwitchesTheHeaterAndHoldsItAgainstTheAutomaticControl) {
    Send(Command('J', '2', {1}));
    EXPECT_EQ(world().board().heater(), 1);
    EXPECT_TRUE(State.StatusWord & STATUS_HEATER);
    Send(Command('J', '2', {0}));
    EXPECT_EQ(world().board().heater(), 0);
    EXPECT_FALSE(State.StatusWord & STATUS_HEATER);

    // Argument 3 switches on and sets the hold, argument 2 asks for off and drops the hold. The
    // off request is handled before the hold is dropped, so the heater stays on until the next
    // SetBlowerHeater(0).
    Send(Command('J', '2', {3}));
    EXPECT_EQ(world().board().heater(), 1);
    SetBlowerHeater(0); // the automatic control
    EXPECT_EQ(world().board().heater(), 1) << "held";
    Send(Command('J', '2', {2}));
    EXPECT_EQ(world().board().heater(), 1) << "the switch-off came while the hold was set";
    EXPECT_EQ(Board.HeaterHeldByHost, 0);
    SetBlowerHeater(0);
    EXPECT_EQ(world().board().heater(), 0) << "released";
}

// A SENSOR.SCL of the 12-flag layout that replaces only the pressure coefficients.
std::string PressureScaling(float offset, float scale) {
    std::string file;
    auto word = [&file](uint32_t v) {
        // Low byte first. The string serves as a byte buffer, and zero bytes are stored like
        // others.
        for (int i = 0; i < 4; ++i)
            file += char(v >> (8 * i));
    };
    auto real = [&word](float f) {
        uint32_t v;
        // Copying the bytes gives the float's bit pattern without breaking the aliasing rules.
        std::memcpy(&v, &f, 4);
        word(v);
    };
    word(0x2834D9FBu);
    for (int flag = 0; flag < 12; ++flag)
        word(flag == 4 ? 1 : 0);
    // Blocks whose flag is 0 are still written, because the layout has fixed places: 1 + 12 + 20
    // words, 132 bytes in all. Block 5 takes four words, the others two.
    for (int block = 0; block < 9; ++block) {
        if (block == 4) {
            real(offset);
            real(scale);
        } else {
            for (int w = 0; w < (block == 5 ? 4 : 2); ++w)
                word(0);
        }
    }
    return file;
}

TEST_F(HousekeepingCommands, D4FollowsASensorScalingReloadedWithD5) {
    world().scenario.put("sensors.pressure", 908.0);
    ReplyReader before{Ask(Command('D', '4'))};
    // Four 16-bit temperatures come before the pressure, so it starts at byte 8.
    before.at = 8;
    EXPECT_NEAR(before.u16(), 908.0 * 50.0, 2.0);
    bench.qrv.writeFile("QRV/SENSOR.SCL", PressureScaling(0.5f, 200.0f));
    Send(Command('D', '5'));
    ReplyReader after{Ask(Command('D', '4'))};
    after.at = 8;
    // 908 / 227 is 4 V, and (4 + 0.5) x 200 x 50 gives 45000. The default scaling gave 45400, so
    // the two cannot be confused within the tolerance.
    EXPECT_NEAR(after.u16(), (908.0 / 227.0 + 0.5) * 200.0 * 50.0, 3.0);
}

TEST(HousekeepingCommandsAfterStartUp, D4FollowsTheSensorScalingReadAtStartUp) {
    LinkBench bench(Cable::TwoWire, false, QUIET);
    bench.qrv.writeMinimalInstallation(3);
    // The file has to be in place before runMain(), as no D5 is sent here.
    bench.qrv.writeFile("QRV/SENSOR.SCL", PressureScaling(0.5f, 200.0f));
    bench.qrv.world().scenario.put("sensors.pressure", 908.0);
    bench.peer.startAt(bench.now() + 8 * S);
    bench.peer.sendData(Command('D', '4'));
    // The host speaks at 8 s and the key ends the run at 12 s, which leaves four seconds for the
    // reply.
    bench.qrv.keyAt(bench.now() + 12 * S, 'q');
    ASSERT_EQ(bench.qrv.runMain(), EXIT_BY_KEY);
    ASSERT_EQ(bench.peer.frames.size(), 1u);
    ReplyReader r{bench.peer.frames[0]};
    r.at = 8;
    EXPECT_NEAR(r.u16(), (908.0 / 227.0 + 0.5) * 200.0 * 50.0, 3.0);
    // Back to the first value, the ambient target, which must still convert to 293.15 although its
    // block in the file holds zeros.
    r.at = 0;
    EXPECT_NEAR(r.i16(), 29315, 2) << "the other sensors keep their coefficients";
}

} // namespace
