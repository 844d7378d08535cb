// The simulated receivers behind the detector inputs: the detector law, the radiometer-equation
// noise, the scene the mirror sees, and that a two-point calibration on the counts recovers the
// scenario's truth.
#include "board_port_driver.h"
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

using test::BoardPortDriver;

// A 16-bit converter over 5 V: 65536 / 5 = 13107.2.
constexpr double COUNTS_PER_VOLT = 13107.2;

// Turns a physical temperature in kelvin into the Rayleigh-Jeans equivalent, which is proportional
// to power. At 22.24 GHz b is 1.0675, so 150 K becomes about 149.47 K. expm1 keeps its precision
// for the small ratio b / t.
double RJ(double fGHz, double t) {
    const double b = 0.048 * fGHz;
    return b / std::expm1(b / t);
}
// The exact inverse of RJ(): b / x equals expm1(b / t), so log1p gives back b / t.
double Physical(double fGHz, double x) {
    const double b = 0.048 * fGHz;
    return b / std::log1p(b / x);
}

// A receiver's per-channel scenario value, "receivers.R.<field>.C".
double Truth(const sim::Scenario& s, int receiver, const char* field, int channel) {
    char name[64];
    // Receiver numbers start at 1 and channels at 0, so the first channel's gain is
    // receivers.1.Gain.0.
    std::snprintf(name, sizeof name, "receivers.%d.%s.%d", receiver, field, channel);
    return s.number(name);
}

struct Stats {
    double mean = 0.0, sd = 0.0;
};

// Reads the input n times and returns mean and standard deviation in counts. n must be above zero.
Stats Sample(BoardPortDriver& d, int address, int n) {
    double sum = 0.0, sum2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double c = d.detector(address);
        sum += c;
        sum2 += c * c;
    }
    Stats s;
    s.mean = sum / n;
    // Rounding can make the difference slightly negative when the counts hardly vary. The limit at
    // zero keeps sqrt() from returning NaN.
    s.sd = std::sqrt(std::max(0.0, sum2 / n - s.mean * s.mean));
    return s;
}

// Type 3: receiver 1 channel 0 (22.24 GHz) sits on board input 3 (address 6), receiver 2
// channel 3 (54.94 GHz) on board input 3 (address 7).
struct LawCase {
    const char* name;
    const char* scenario;
    // The counts are read by address but the truth is looked up by receiver and channel, so the
    // three must describe the same input.
    int address, receiver, channel, switches;
    double f;
    // Has to agree with radiometer.dicke in the scenario, as the test picks its formula by this
    // field.
    bool dicke;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LawCase& c) {
    return os << c.name;
}

class DetectorLaw : public ::testing::TestWithParam<LawCase> {};

// Recomputes the expected voltage and noise from the scenario's values, independently of the
// simulator, and compares them with measured counts and with the simulator's own noise-free mean.
TEST_P(DetectorLaw, MeanAndSpreadFollowTheRadiometerEquation) {
    const LawCase& c = GetParam();
    BoardPortDriver d(c.scenario);
    // The switch bits start at bit 4 of the command: switches 3 gives 3 * 16 + 4 = 52.
    d.sendCommand(uint32_t(c.switches) * 16 + 4, 6);
    const sim::Scenario& s = d.scenario();
    const double gain = Truth(s, c.receiver, "Gain", c.channel),
                 tsys = Truth(s, c.receiver, "Tsys", c.channel),
                 alpha = Truth(s, c.receiver, "Alpha", c.channel),
                 tn = Truth(s, c.receiver, "Tn", c.channel);
    const double bandwidth = Truth(s, c.receiver, "bandwidth_mhz", c.channel) * 1e6;
    const double scene = RJ(c.f, s.number("scene.fixed_temperature"));
    // In Dicke mode bit 1 lights the diode of both receivers. Otherwise bit 1 belongs to receiver
    // 1 and bit 2 to receiver 2.
    const bool diode = c.dicke || c.receiver == 1 ? (c.switches & 1) : (c.switches & 2);
    double t, exponent = alpha;
    // In Dicke mode bit 2 selects the reference instead of a diode. alpha is then the share of the
    // scene that leaks in, not an exponent: with 0.12, a reference of 300 K and a scene of 150 K
    // give 300 - 150 * 0.12 = 282 K.
    if (c.dicke && (c.switches & 2)) {
        const double tref = s.number(c.receiver == 1 ? "sensors.receiver_temperature.0"
                                                     : "sensors.receiver_temperature.1") +
                            Truth(s, c.receiver, "dicke_offset", c.channel);
        t = tsys + tref - (tref - scene) * alpha + (diode ? tn : 0.0);
        exponent = 1.0;
    } else {
        t = scene + tsys + (diode ? tn : 0.0);
        if (c.dicke) exponent = 1.0;
    }
    const double volts = gain * std::pow(t, exponent);
    // The radiometer equation with 1 ms of integration: a bandwidth of 100 MHz gives 1 /
    // sqrt(1e5), about 0.32 percent of the signal. A power law multiplies the relative noise by
    // its exponent, hence the factor in front.
    const double sdVolts = exponent * volts / std::sqrt(bandwidth * 1e-3);

    const int n = 4000;
    const Stats st = Sample(d, c.address, n);
    const double sdCounts = sdVolts * COUNTS_PER_VOLT;
    // Allows four standard errors of the mean plus half a count for rounding to whole counts.
    EXPECT_NEAR(st.mean, volts * COUNTS_PER_VOLT, 4.0 * sdCounts / std::sqrt(n) + 0.5);
    // The spread of 4000 samples is itself uncertain by about 1.1 percent, 1 / sqrt(8000), so 6
    // percent leaves more than five times that.
    EXPECT_NEAR(st.sd, sdCounts, 0.06 * sdCounts);
    EXPECT_NEAR(d.board().radiometer().meanVolts(c.receiver, c.channel, d.board().view(), d.now()),
                volts, 1e-9);
}

// A fixed scene takes mirror and sky out of the calculation, and without drift the gain stays at
// the scenario's value throughout the sampling.
constexpr const char* FIXED_150 =
    R"({"scene": {"fixed_temperature": 150.0},
        "receivers": {"1": {"gain_drift_per_hour": 0.0}, "2": {"gain_drift_per_hour": 0.0}}})";
// Alpha 1.05 on channel 0 bends the detector law: an input of 600 K is raised by a further factor
// of 600^0.05, about 1.38. With the gain of 0.0027 that makes about 2.2 V.
constexpr const char* NONLINEAR =
    R"({"scene": {"fixed_temperature": 150.0},
        "receivers": {"1": {"gain_drift_per_hour": 0.0,
                            "Gain": [0.0027, 0.0038, 0.0038, 0.0037, 0.0037, 0.0036, 0.0036],
                            "Alpha": [1.05, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0]}}})";
constexpr const char* DICKE =
    R"({"radiometer": {"dicke": 1}, "scene": {"fixed_temperature": 150.0},
        "receivers": {"1": {"gain_drift_per_hour": 0.0,
                            "Alpha": [0.12, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]},
                      "2": {"gain_drift_per_hour": 0.0}}})";

// The numbers are address, receiver, channel, switches and frequency in GHz. Switches 1 appears
// for both receivers in both modes, because it lights receiver 2's diode in Dicke mode alone.
INSTANTIATE_TEST_SUITE_P(
    TotalPowerAndDicke, DetectorLaw,
    ::testing::Values(LawCase{"Receiver1Scene", FIXED_150, 6, 1, 0, 0, 22.24, false},
                      LawCase{"Receiver1NoiseDiode", FIXED_150, 6, 1, 0, 1, 22.24, false},
                      LawCase{"Receiver2IgnoresReceiver1Diode", FIXED_150, 7, 2, 3, 1, 54.94,
                              false},
                      LawCase{"Receiver2NoiseDiode", FIXED_150, 7, 2, 3, 2, 54.94, false},
                      LawCase{"NonLinearDetector", NONLINEAR, 6, 1, 0, 1, 22.24, false},
                      LawCase{"DickeScene", DICKE, 6, 1, 0, 0, 22.24, true},
                      LawCase{"DickeReference", DICKE, 6, 1, 0, 2, 22.24, true},
                      LawCase{"DickeReferenceAndDiode", DICKE, 6, 1, 0, 3, 22.24, true},
                      LawCase{"DickeDiodeOnBothReceivers", DICKE, 7, 2, 3, 1, 54.94, true}),
    [](const auto& info) { return std::string(info.param.name); });

// At 0.05 V per kelvin, 100 K already reach 5 V, so the signal lies well above the range. The
// count must stop at 65535 and not wrap round to a small number.
TEST(DetectorCounts, ClipAtFullScale) {
    BoardPortDriver d(
        R"({"receivers": {"1": {"Gain": [0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05]}}})");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(d.detector(6), 65535);
}

TEST(DetectorCounts, SpikesAddTheirCountsOnTopOfTheSignal) {
    // With noise off and a spike probability of 1, each reading is the mean plus one spike, so a
    // single reading can be checked to within a count.
    BoardPortDriver d(R"({"noise": {"enabled": 0, "spike_probability": 1.0},
                          "scene": {"fixed_temperature": 100.0}})");
    const double mean = d.board().radiometer().meanVolts(1, 0, d.board().view(), d.now());
    EXPECT_NEAR(d.detector(6), mean * COUNTS_PER_VOLT + 3000.0, 1.0);
}

TEST(DetectorCounts, TheSameSeedGivesTheSameCounts) {
    // Builds a new board for each call, so the random sequence starts afresh. It reads detector
    // and housekeeping inputs, as both must repeat.
    auto run = [](int seed) {
        BoardPortDriver d("{\"seed\": " + std::to_string(seed) + "}");
        std::vector<int> counts;
        for (int i = 0; i < 50; ++i)
            counts.push_back(d.detector(i % 16));
        for (int i = 1; i <= 8; ++i)
            counts.push_back(d.housekeeping(i));
        return counts;
    };
    EXPECT_EQ(run(7), run(7));
    // Guards the check above, which counts without any noise would pass too.
    EXPECT_NE(run(7), run(8));
}

TEST(DetectorCounts, TheGainDriftsSlowlyAtTheGivenRate) {
    BoardPortDriver d(R"({"receivers": {"1": {"gain_drift_per_hour": 0.01}}})");
    sim::Radiometer& r = d.board().radiometer();
    const uint64_t minute = 60 * sim::NS_PER_S;
    // The change over one minute times 60 is the hourly rate, here taken at the start where the
    // drift is steepest.
    EXPECT_NEAR((r.gainDrift(1, minute) - r.gainDrift(1, 0)) * 60.0, 0.01, 0.0002);
    // Follows a whole day in steps of 7 minutes. A sine of 6 hours' period with a peak rate of
    // 0.01 per hour has the amplitude 0.01 * 6 / 6.28, so the gain stays within about 0.0096 of 1.
    for (uint64_t t = 0; t < 24 * 60; t += 7)
        EXPECT_NEAR(r.gainDrift(1, t * minute), 1.0, 0.01 * 6.0 / 6.28 + 1e-9);
}

TEST(BoardAddresses, FollowTheWiringOfTheRadiometerType) {
    struct Expect {
        int type, address;
        sim::BoardInput::Kind kind;
        int channel;
    };
    using K = sim::BoardInput::Kind;
    // Even addresses belong to receiver 1 and odd ones to receiver 2. The same address can mean
    // different things: address 0 is detector channel 3 on type 3 but the receiver temperature on
    // type 8.
    const Expect cases[] = {
        {3, 6, K::Detector, 0},
        {3, 0, K::Detector, 3},
        {3, 8, K::Detector, 6},
        {3, 14, K::ReceiverTemperature, 0},
        {3, 1, K::Detector, 0},
        {3, 13, K::Detector, 6},
        {3, 15, K::ReceiverTemperature, 0},
        {8, 6, K::Detector, 0},
        {8, 4, K::Detector, 1},
        {8, 0, K::ReceiverTemperature, 0},
        {8, 1, K::None, 0},
        {12, 4, K::Detector, 0},
        {12, 6, K::ReceiverTemperature, 0},
        {7, 6, K::ReceiverTemperature, 0},
        {5, 4, K::Detector, 0},
        {5, 14, K::ReceiverTemperature, 0},
    };
    for (const Expect& e : cases) {
        BoardPortDriver d("{\"radiometer\": {\"type\": " + std::to_string(e.type) + "}}");
        const sim::BoardInput in = d.board().radiometer().boardInput(e.address);
        EXPECT_EQ(in.kind, e.kind) << "type " << e.type << " address " << e.address;
        // The channel counts for detectors alone. The zeros in the other rows are not compared.
        if (e.kind == K::Detector) {
            EXPECT_EQ(in.channel, e.channel) << "type " << e.type << " address " << e.address;
        }
    }
}

TEST(BoardAddresses, TheReceiverTemperatureInputGivesAHundredthOfAVoltPerKelvin) {
    BoardPortDriver d(R"({"sensors": {"receiver_temperature": [301.5, 305.25]}})");
    double sum1 = 0, sum2 = 0;
    for (int i = 0; i < 200; ++i) {
        sum1 += d.detector(14);
        sum2 += d.detector(15);
    }
    // Undoes the scaling: 301.5 K are 3.015 V or about 39518 counts. One count is 0.0076 K, so the
    // tolerance is less than three counts.
    EXPECT_NEAR(sum1 / 200 / COUNTS_PER_VOLT * 100.0, 301.5, 0.02);
    EXPECT_NEAR(sum2 / 200 / COUNTS_PER_VOLT * 100.0, 305.25, 0.02);
}

TEST(Scene, TargetsSkyAndGroundByMirrorAngle) {
    BoardPortDriver d(R"({"targets": {"cold": 1}, "sensors": {"pressure": 950.0}})");
    sim::Radiometer& r = d.board().radiometer();
    // Places the mirror first and then asks for the brightness, so each call leaves the mirror
    // where it looked. Without further arguments it looks through receiver 1, channel 0.
    auto at = [&](double elevation, int receiver = 1, int channel = 0) {
        d.board().placeElevation(elevation);
        return r.sceneBrightness(receiver, channel, d.board().view());
    };
    // Boiling point of liquid nitrogen at the given pressure in hPa. At 950 hPa it is about 76.82
    // K, lower than the 77.36 K at 1013.25 hPa. The target appears 1.9 K warmer than the liquid.
    const double ln2 = 710.5241 / (9.185 - std::log(950.0 / 1013.25));
    EXPECT_DOUBLE_EQ(at(-90.0), 293.15);
    EXPECT_NEAR(at(0.0), ln2 + 1.9, 1e-9);
    EXPECT_DOUBLE_EQ(at(-45.0), 288.15) << "below the horizon the mirror sees the ground";
    const double zenith = at(90.0);
    EXPECT_GT(zenith, 10.0);
    EXPECT_LT(zenith, 40.0) << "22 GHz under 15 kg/m2 of vapour";
    EXPECT_NEAR(at(30.0), at(150.0), 1e-9) << "both sides of the zenith";
    // At 30 degrees the path through the air is about twice as long as at the zenith, so more of
    // its emission is seen.
    EXPECT_GT(at(30.0), zenith);
    EXPECT_GT(at(90.0, 2, 6), 250.0) << "58 GHz is opaque";
    EXPECT_LT(at(90.0, 2, 0), at(90.0, 2, 3)) << "oxygen band edge rises towards 60 GHz";
    // Changes the running scenario: the cold target moves from elevation 0 to 180, and the next
    // call must already see it there.
    d.scenario().put("targets.cold_side", 1);
    EXPECT_NEAR(at(180.0), ln2 + 1.9, 1e-9);
    EXPECT_GT(at(0.0), 200.0) << "horizon sky once the target is on the other side";
    // A fixed temperature overrides targets and sky alike, for both receivers.
    d.scenario().put("scene.fixed_temperature", 123.0);
    EXPECT_DOUBLE_EQ(at(-90.0), 123.0);
    EXPECT_DOUBLE_EQ(at(45.0, 2, 5), 123.0);
}

TEST(Scene, AnExternalAxisTypePointsThroughItsSecondAxis) {
    BoardPortDriver d(R"({"radiometer": {"type": 10}, "targets": {"cold": 1}})");
    sim::Radiometer& r = d.board().radiometer();
    d.board().placeElevation(-90.0);
    EXPECT_DOUBLE_EQ(r.sceneBrightness(1, 0, d.board().view()), 293.15);
    // At elevation 90 the view goes on to the second axis, which then chooses between the cold
    // target at -90 and the sky at 90.
    d.board().placeElevation(90.0);
    d.board().placeExt(-90.0);
    EXPECT_NEAR(r.sceneBrightness(1, 0, d.board().view()), 77.36 + 1.9, 1e-9);
    d.board().placeExt(90.0);
    const double zenith = r.sceneBrightness(1, 0, d.board().view());
    EXPECT_GT(zenith, 30.0);
    EXPECT_LT(zenith, 150.0) << "90 GHz zenith";
}

// Hot and cold target counts give gain and system temperature; with them the sky counts turn
// back into the scene's brightness temperature.
TEST(Calibration, TwoTargetsRecoverTheSkyBrightness) {
    // The drift is switched off because hot, cold and sky are sampled one after the other, and a
    // gain that changed between them would spoil the result.
    BoardPortDriver d(R"({"targets": {"cold": 1},
        "receivers": {"1": {"gain_drift_per_hour": 0.0}, "2": {"gain_drift_per_hour": 0.0}}})");
    struct Channel {
        int address, receiver, channel;
        double f;
    };
    for (const Channel c : {Channel{6, 1, 0, 22.24}, Channel{8, 1, 6, 31.40},
                            Channel{1, 2, 0, 51.26}, Channel{13, 2, 6, 58.00}}) {
        d.board().placeElevation(-90.0);
        const double hot = Sample(d, c.address, 3000).mean / COUNTS_PER_VOLT;
        d.board().placeElevation(0.0);
        const double cold = Sample(d, c.address, 3000).mean / COUNTS_PER_VOLT;
        d.board().placeElevation(90.0);
        const double sky = Sample(d, c.address, 3000).mean / COUNTS_PER_VOLT;
        // The detector voltage is linear in the Rayleigh-Jeans equivalent, so the target
        // temperatures are converted before they are used.
        const double th = RJ(c.f, 293.15), tc = RJ(c.f, 77.36 + 1.9);
        // Two points give a line. Hot 3.172 V at 293 K and cold 2.316 V at 79 K give 0.856 / 214 =
        // 0.004 V/K, and then 3.172 / 0.004 - 293 = 500 K of system temperature.
        const double gain = (hot - cold) / (th - tc);
        const double tsys = hot / gain - th;
        EXPECT_NEAR(gain, Truth(d.scenario(), c.receiver, "Gain", c.channel), 3e-6) << c.f;
        EXPECT_NEAR(tsys, Truth(d.scenario(), c.receiver, "Tsys", c.channel), 0.5) << c.f;
        const double truth =
            d.board().radiometer().sceneBrightness(c.receiver, c.channel, d.board().view());
        // The sky voltage gives an equivalent temperature, which Physical() turns back before it
        // is compared. The mirror still points at the zenith, so truth is for the same view.
        EXPECT_NEAR(Physical(c.f, sky / gain - tsys), truth, 0.3) << c.f;
    }
}

TEST(DetectorCounts, StayWithinTheConverterAndAboveTheHealthThresholdForTheDefaults) {
    // Every channel of the default station, from the cold target to the ambient target with
    // the noise diode on, between 0.2 V and the 5 V full scale.
    BoardPortDriver d(R"({"targets": {"cold": 1}})");
    for (int address = 0; address < 16; ++address) {
        const sim::BoardInput in = d.board().radiometer().boardInput(address);
        if (in.kind != sim::BoardInput::Kind::Detector) continue;
        const int receiver = (address & 1) + 1;
        // The view is filled in by hand, so no mirror has to move. Elevation 0 with the diodes off
        // gives the lowest signal, elevation -90 with both switch bits set the highest.
        sim::Radiometer::View v;
        v.elevation = 0.0;
        v.switches = 0;
        const double low = d.board().radiometer().meanVolts(receiver, in.channel, v, 0);
        v.elevation = -90.0;
        v.switches = 3;
        const double high = d.board().radiometer().meanVolts(receiver, in.channel, v, 0);
        // The bounds of 1.0 V and 4.6 V are tighter than the converter's range, which leaves room
        // for noise around these means.
        EXPECT_GT(low, 1.0) << address;
        EXPECT_LT(high, 4.6) << address;
    }
}

} // namespace

namespace {

TEST(NoiseDiodes, OnlyFittedDiodesAddTheirTemperature) {
    struct Case {
        int type, receiver;
        bool fitted;
    };
    for (const Case c : {Case{3, 1, true}, Case{3, 2, true}, Case{14, 1, false}, Case{1, 2, true},
                         Case{10, 1, false}, Case{2, 1, true}}) {
        BoardPortDriver d("{\"radiometer\": {\"type\": " + std::to_string(c.type) + "}}");
        sim::Radiometer& r = d.board().radiometer();
        // The two views differ in the switch bits alone and are evaluated at the same time, so
        // scene and drift cancel out and the difference is what the diode adds. Without a diode it
        // must be exactly zero.
        sim::Radiometer::View off = d.board().view(), on = off;
        off.switches = 0;
        on.switches = 3;
        const double added = r.meanVolts(c.receiver, 0, on, 0) - r.meanVolts(c.receiver, 0, off, 0);
        if (c.fitted)
            EXPECT_GT(added, 0.5) << "type " << c.type << " receiver " << c.receiver;
        else
            EXPECT_EQ(added, 0.0) << "type " << c.type << " receiver " << c.receiver;
    }
}

} // namespace
