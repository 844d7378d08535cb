/*
 * Checks that ApplyRadiometerType turns the type number in State into channel counts, frequencies,
 * windows, beam widths and properties. The results land in two globals, State and Radiometer, so
 * both fixtures reset the program state before a test. TYPES holds the expected table, and the
 * parameterised test compares one row of it at a time with everything the function filled in. The
 * other tests look at single decisions across all types, and some apply several types in a row
 * without a reset to show that nothing of the previous one remains. Slots 0 to 6 belong to
 * receiver 1, slots 7 to 13 to receiver 2.
 */
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// One type as the tables describe it, with the windows and beam widths spelt out per slot.
struct ExpectedType {
    int type;
    std::string name;
    // The lengths of these lists are also the expected channel counts.
    std::vector<float> rx1, rx2; // GHz
    // Slots left out of a row's initialiser are zero, so a row with receiver 1 alone can stop
    // after seven values.
    std::array<int, 14> tsys, gain;
    std::array<float, 14> beamDeg;
    // R1, R2, ST1, ST2, ND1, ND2, IT, MT, SH, FN, DH, FC, SM, SA, CO
    std::array<int, 15> props;
};

using W = std::array<int, 14>;
using B = std::array<float, 14>;
const std::vector<float> HUM = {22.24f, 23.04f, 23.84f, 25.44f, 26.24f, 27.84f, 31.40f};
const std::vector<float> OXY = {51.26f, 52.28f, 53.86f, 54.94f, 56.66f, 57.30f, 58.00f};
// Six channels, not seven. The rows that use this list still expect window values in slot 6, where
// the frequency is 0.
const std::vector<float> W183 = {183.91f, 184.81f, 185.81f, 186.81f, 188.31f, 190.81f};

// clang-format off
const std::vector<ExpectedType> TYPES = {
    {0, "", {}, {}, W{}, W{}, B{}, {}},
    {1, "ZYL-R01", {}, OXY,
     W{0,0,0,0,0,0,0, 20,20,20,20,20,20,20}, W{0,0,0,0,0,0,0, 20,20,20,20,20,20,20}, B{},
     {0,1, 0,0, 0,1, 0,0,0,1,0,1, 0,0,0}},
    {2, "ZYL-R02", HUM, {},
     W{20,20,20,20,20,20,20}, W{40,40,40,40,40,40,40}, B{4.3f,4.1f,4.0f,3.7f,3.6f,3.4f,3.0f},
     {1,0, 1,0, 1,0, 0,0,0,1,0,0, 5,0,5}},
    {3, "ZYL-R03", HUM, OXY,
     W{10,10,10,10,10,10,10, 10,10,10,10,10,10,10}, W{40,40,40,40,40,40,40, 20,20,20,20,20,20,20},
     B{4.3f,4.1f,4.0f,3.7f,3.6f,3.4f,3.0f},
     {1,1, 1,0, 1,1, 0,0,0,1,0,1, 5,0,5}},
    {4, "ZYL-R04", {15.3f, 90.0f}, {},
     W{30,30}, W{20,20}, B{7.0f,4.1f},
     {1,0, 1,0, 1,0, 0,1,1,0,1,0, 1,0,5}},
    {5, "ZYL-R05", W183, OXY,
     W{20,20,20,20,20,20,20, 20,20,20,20,20,20,20}, W{40,40,40,40,40,40,40, 20,20,20,20,20,20,20},
     B{1.3f,1.3f,1.3f,1.3f,1.3f,1.3f},
     {1,1, 0,0, 1,1, 0,0,0,1,0,1, 0,0,4}},
    {6, "ZYL-R06", {90.0f, 150.0f}, {},
     W{30,30}, W{20,20}, B{1.8f,1.6f},
     {1,0, 1,0, 1,0, 0,0,0,0,1,0, 1,0,1}},
    {7, "ZYL-R07", {36.5f, 90.0f}, {},
     W{20,20}, W{20,20}, B{2.6f,1.1f},
     {1,0, 1,0, 1,0, 0,0,0,1,1,0, 1,0,2}},
    {8, "ZYL-R08", {23.84f, 31.40f}, {},
     W{20,20}, W{10,10}, B{4.0f,3.0f},
     {1,0, 1,0, 1,0, 0,0,0,1,0,0, 1,0,5}},
    {9, "ZYL-R09", {23.84f, 31.40f}, {90.0f},
     W{20,20,0,0,0,0,0, 30}, W{10,10,0,0,0,0,0, 10}, B{4.3f,4.0f,3.0f,1.1f},
     {1,1, 1,1, 1,1, 0,0,0,1,0,0, 1,0,5}},
    {10, "ZYL-R10", {90.0f, 149.9f, 150.1f}, {},
     W{}, W{}, B{1.8f,1.6f,1.6f},
     {1,0, 1,0, 0,0, 0,0,0,0,1,0, 1,1,3}},
    {11, "ZYL-R11", HUM, {50.30f, 51.76f, 52.80f, 53.75f, 54.94f, 56.66f, 58.00f},
     W{30,30,30,30,30,30,30, 30,30,30,30,30,30,30}, W{40,40,40,40,40,40,40, 20,20,20,20,20,20,20},
     B{},
     {1,1, 0,0, 1,1, 1,1,0,0,0,1, 0,0,5}},
    {12, "ZYL-R12", {183.91f, 184.81f, 185.81f, 186.81f, 188.31f, 190.81f, 195.96f}, {},
     W{20,20,20,20,20,20,20}, W{30,30,30,30,30,30,30}, B{},
     {1,0, 0,0, 1,0, 1,1,0,0,0,0, 0,0,6}},
    {13, "ZYL-R13", {90.0f}, {120.15f, 121.05f, 122.95f, 127.25f},
     W{30,0,0,0,0,0,0, 30,30,30,30}, W{10,0,0,0,0,0,0, 10,10,10,10}, B{},
     {1,1, 0,0, 1,1, 1,1,0,0,0,0, 0,0,2}},
    {14, "ZYL-R14", {225.0f}, {},
     W{}, W{}, B{1.2f},
     {1,0, 1,0, 0,0, 0,0,0,0,0,0, 1,0,2}},
    {15, "ZYL-R15", {225.0f, 340.0f}, {},
     W{}, W{}, B{1.2f,1.2f},
     {1,0, 1,0, 0,0, 0,0,0,0,1,0, 1,0,2}},
    {16, "ZYL-R16", {23.84f, 31.40f}, {72.5f, 82.5f},
     W{40,40,0,0,0,0,0, 10,10}, W{40,40,0,0,0,0,0, 20,20},
     B{4.0f,3.0f,0,0,0,0,0, 1.6f,1.3f},
     {1,1, 1,1, 1,1, 0,0,0,1,0,0, 1,0,5}},
    {17, "ZYL-R17", {23.84f, 31.40f}, OXY,
     W{20,20,0,0,0,0,0, 20,20,20,20,20,20,20}, W{10,10,0,0,0,0,0, 20,20,20,20,20,20,20},
     B{4.0f,3.0f},
     {1,1, 1,0, 1,1, 0,0,0,1,0,1, 1,0,5}},
    {18, "ZYL-R18", W183, {},
     W{20,20,20,20,20,20,20}, W{40,40,40,40,40,40,40}, B{},
     {1,0, 0,0, 1,0, 0,0,0,1,0,0, 0,0,4}},
    {19, "", {}, {}, W{}, W{}, B{}, {}},
};
// clang-format on

std::array<int, 15> Properties() {
    // The order must match the one given at ExpectedType::props, since the two arrays are compared
    // position by position. A property added here needs its place there and in every row that sets
    // it.
    const RadiometerTypeProperties& r = Radiometer;
    return {r.Receiver1Present,  r.Receiver2Present,     r.SkyTipCapable[0],
            r.SkyTipCapable[1],  r.HasNoiseDiode[0],     r.HasNoiseDiode[1],
            r.HasInternalTarget, r.ManualTargetChange,   r.SplitHotLoadSensors,
            r.FitNonLinearity,   r.DualHousingReceiver1, r.Rec2FrequencyCorrection,
            r.SkyTipMinChannels, r.SecondMirrorAxis,     r.Receiver1ChannelOrder};
}

class RadiometerTypeRowTest : public ::testing::TestWithParam<ExpectedType> {
  protected:
    // Without the reset, values from the row before could hide a field that the function fails to
    // fill.
    void SetUp() override { ResetProgramState(); }
};

TEST_P(RadiometerTypeRowTest, FillsEveryFieldOfItsRow) {
    const ExpectedType& e = GetParam();
    State.RadiometerType = e.type;
    ApplyRadiometerType();

    EXPECT_EQ(e.name, State.RadiometerTypeName);
    ASSERT_EQ(int(e.rx1.size()), State.ChannelCountRx1);
    ASSERT_EQ(int(e.rx2.size()), State.ChannelCountRx2);
    for (int c = 0; c < 7; ++c) {
        // Channels beyond the receiver's count are expected to be exactly 0, not merely ignored.
        const float f1 = c < int(e.rx1.size()) ? e.rx1[size_t(c)] : 0.0f;
        const float f2 = c < int(e.rx2.size()) ? e.rx2[size_t(c)] : 0.0f;
        EXPECT_EQ(f1, State.Receiver1Frequencies[c]) << "receiver 1 channel " << c;
        EXPECT_EQ(f2, State.Receiver2Frequencies[c]) << "receiver 2 channel " << c;
        // 0.048 is the Planck constant over the Boltzmann constant in kelvin per GHz, rounded. A
        // channel at 22.24 GHz gives about 1.0675 K, and an unused one gives 0.
        EXPECT_FLOAT_EQ(0.048f * f1, Radiometer.PlanckFactor[c]) << "slot " << c;
        EXPECT_FLOAT_EQ(0.048f * f2, Radiometer.PlanckFactor[7 + c]) << "slot " << 7 + c;
    }
    for (int s = 0; s < 14; ++s) {
        EXPECT_EQ(e.tsys[size_t(s)], Radiometer.TsysWindow[s]) << "slot " << s;
        EXPECT_EQ(e.gain[size_t(s)], Radiometer.GainWindow[s]) << "slot " << s;
        // The table is in degrees, the program keeps squared radians: 4.3 degrees are 0.07505 rad,
        // squared about 0.00563.
        const float radians = e.beamDeg[size_t(s)] * 0.0174533f;
        EXPECT_FLOAT_EQ(radians * radians, Radiometer.BeamWidthSquared[s]) << "slot " << s;
    }
    EXPECT_EQ(e.props, Properties());
}

// One test per row, named Type0 to Type19 after the row's number, so a failure names the type at
// once.
INSTANTIATE_TEST_SUITE_P(AllTypes, RadiometerTypeRowTest, ::testing::ValuesIn(TYPES),
                         [](const ::testing::TestParamInfo<ExpectedType>& info) {
                             return "Type" + std::to_string(info.param.type);
                         });

class RadiometerTypeTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void Apply(int type) {
        State.RadiometerType = type;
        ApplyRadiometerType();
    }
};

// The decisions start-up and the integrations take per type, read from the rows.
TEST_F(RadiometerTypeTest, TypeSpecificDecisionsBelongToTheirTypes) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop check a different field in each case.
        int32_t RadiometerTypeProperties::*property;
        std::map<int, int> types; // every type with a non-zero value
    };
    using P = RadiometerTypeProperties;
    const Case cases[] = {
        {"elevation steps per turn", &P::ElevationStepsPerTurn, {{10, 200}, {12, 100}}},
        {"no elevation mirror", &P::NoElevationMirror, {{11, 1}, {13, 1}}},
        {"elevation home at zero", &P::ElevationHomeAtZero, {{12, 1}}},
        {"no noise switching on receiver 1", &P::NoNoiseSwitchingRx1, {{12, 1}}},
        {"DelT written on save", &P::WritesDelTOnSave, {{12, 1}}},
        {"second housing's diode bit", &P::ReportsSecondHousingDiode, {{4, 1}, {6, 1}, {7, 1}}},
        {"diode marks per housing", &P::DiodeMarksPerHousing, {{7, 1}}},
        {"second mirror axis", &P::SecondMirrorAxis, {{10, 1}}},
    };
    // Collecting every type with a non-zero value and comparing whole maps finds a missing type,
    // an extra one and a wrong value alike. The types are applied in turn without a reset, so a
    // value that was not cleared would show up as an extra entry: the 100 steps of type 12, for
    // example, under type 13.
    for (const Case& c : cases) {
        std::map<int, int> found;
        for (int type = 1; type <= 19; ++type) {
            Apply(type);
            if (Radiometer.*c.property) found[type] = Radiometer.*c.property;
        }
        EXPECT_EQ(found, c.types) << c.name;
    }
}

TEST_F(RadiometerTypeTest, Type4PlanckFactors) {
    Apply(4);
    // 0.048 times 15.3 GHz is 0.7344 and 0.048 times 90 GHz is 4.32. Type 4 has only these two
    // channels, so slot 2 is 0.
    EXPECT_FLOAT_EQ(0.7344f, Radiometer.PlanckFactor[0]);
    EXPECT_FLOAT_EQ(4.32f, Radiometer.PlanckFactor[1]);
    EXPECT_EQ(0.0f, Radiometer.PlanckFactor[2]);
}

TEST_F(RadiometerTypeTest, Type13Receiver2WindowsInSlots7To10) {
    Apply(13);
    // Receiver 2 has four channels in this type, and its slots start at 7 whatever the number of
    // channels in receiver 1.
    for (int s = 7; s <= 10; ++s) {
        EXPECT_EQ(30, Radiometer.TsysWindow[s]);
        EXPECT_EQ(10, Radiometer.GainWindow[s]);
    }
    // Receiver 1 uses slot 0 alone, so 1 and 6 are empty, as are the three slots after receiver
    // 2's last channel.
    for (int s : {1, 6, 11, 12, 13}) {
        EXPECT_EQ(0, Radiometer.TsysWindow[s]);
        EXPECT_EQ(0, Radiometer.GainWindow[s]);
    }
}

TEST_F(RadiometerTypeTest, Type9BeamWidthsInSlots0To3AndNoneForItsReceiver2Channel) {
    Apply(9);
    const float widths[] = {4.3f, 4.0f, 3.0f, 1.1f};
    // The four widths fill slots 0 to 3 in a row, although receiver 1 has only two channels. The
    // 90 GHz channel of receiver 2 sits in slot 7 and gets no width.
    for (int s = 0; s < 4; ++s) {
        const double r = widths[s] * 0.0174533;
        EXPECT_FLOAT_EQ(float(r * r), Radiometer.BeamWidthSquared[s]);
    }
    EXPECT_EQ(0.0f, Radiometer.BeamWidthSquared[7]);
}

TEST_F(RadiometerTypeTest, UnknownTypeAfterAKnownOneLeavesNoChannels) {
    Apply(3);
    // No reset in between: the seven channels per receiver of type 3 have to be cleared by the
    // call for the unknown type itself.
    Apply(19);
    EXPECT_STREQ("", State.RadiometerTypeName);
    EXPECT_EQ(0, State.ChannelCountRx1);
    EXPECT_EQ(0, State.ChannelCountRx2);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(0.0f, State.Receiver1Frequencies[c]);
        EXPECT_EQ(0.0f, State.Receiver2Frequencies[c]);
    }
    for (int s = 0; s < 14; ++s)
        EXPECT_EQ(0, Radiometer.TsysWindow[s]);
    // A negative number has no row either and must be handled like one above the table.
    Apply(-1);
    EXPECT_EQ(0, State.ChannelCountRx1);
}

TEST(SignFunctions, FloatAndIntegerSigns) {
    EXPECT_EQ(1.0f, SignOf(0.0f));
    // Zero counts as positive, and so does negative zero, whose sign bit is set but which compares
    // equal to 0.
    EXPECT_EQ(1.0f, SignOf(-0.0f));
    EXPECT_EQ(1.0f, SignOf(2.5f));
    // Tiny but still a normal float, so it is not rounded to zero and must keep its negative sign.
    EXPECT_EQ(-1.0f, SignOf(-1.0e-30f));
    EXPECT_EQ(1, SignOfInt(0));
    EXPECT_EQ(1, SignOfInt(7));
    EXPECT_EQ(-1, SignOfInt(-1));
}

} // namespace
