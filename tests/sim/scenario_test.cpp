/*
 * Checks how a scenario's values are read and changed through dotted names such as "disk.free_kb".
 * Values start from defaults, a JSON text is merged over them, and single values can be set
 * afterwards. A bad text raises an exception, while get and set return a message that is empty on
 * success. Live values come from a callback and refuse to be set.
 */
#include "sim/scenario.h"
#include <gtest/gtest.h>

namespace {

TEST(Scenario, DefaultsHoldEveryNameTheControlChannelMustAnswer) {
    sim::Scenario s;
    const char* names[] = {"seed",
                           "start_time",
                           "scene.fixed_temperature",
                           "targets.ambient.temperature",
                           "targets.cold",
                           "receivers.1.Gain.0",
                           "receivers.2.Tsys.6",
                           "receivers.1.Alpha.3",
                           "receivers.2.Tn.0",
                           "sensors.rain",
                           "disk.free_kb"};
    for (const char* name : names) {
        std::string value;
        // The empty result means the name was found; a failure prints which name was not.
        EXPECT_EQ(s.get(name, &value), "") << name;
    }
}

TEST(Scenario, AFileChangesOnlyWhatItNames) {
    sim::Scenario s;
    s.loadText(R"({"targets": {"ambient": {"temperature": 300.5}}, "disk": {"free_kb": 1234}})");
    EXPECT_DOUBLE_EQ(s.number("targets.ambient.temperature"), 300.5);
    EXPECT_DOUBLE_EQ(s.number("disk.free_kb"), 1234);
    // The text names "targets" but not "cold" inside it, so the default must survive the merge of
    // its neighbour.
    EXPECT_DOUBLE_EQ(s.number("targets.cold"), 0);
}

struct BadScenario {
    const char* name;
    const char* text;
    const char* message;
};

class ScenarioErrors : public testing::TestWithParam<BadScenario> {};

TEST_P(ScenarioErrors, NameTheProblemAndKeepTheValues) {
    sim::Scenario s;
    const std::string before = s.root().dump();
    try {
        s.loadText(GetParam().text);
        // FAIL leaves the test at once, so the comparison below runs only after a refusal.
        FAIL() << "accepted";
    } catch (const sim::ScenarioError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.root().dump(), before);
}

// The names end up in the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    , ScenarioErrors,
    testing::Values(
        BadScenario{"NotJson", "{\"seed\": ", "not valid JSON"},
        BadScenario{"NotAnObject", "[1, 2]", "not a JSON object"},
        BadScenario{"UnknownName", R"({"targets": {"warm": 1}})", "unknown name 'targets.warm'"},
        BadScenario{"WrongType", R"({"seed": "one"})", "wrong type of value for 'seed'"},
        BadScenario{"ShortArray", R"({"receivers": {"1": {"Gain": [1]}}})",
                    "wrong type of value for 'receivers.1.Gain'"},
        // The good part of a bad file is not applied either.
        BadScenario{"PartlyBad", R"({"disk": {"free_kb": 5}, "nope": 1})", "unknown name 'nope'"}),
    [](const auto& info) { return info.param.name; });

TEST(Scenario, LiveValuesAreReadOnly) {
    sim::Scenario s;
    int heater = 1;
    // The callback holds a reference, so heater must exist whenever the value is read.
    s.addLive("board.heater", [&] { return std::to_string(heater); });
    std::string value;
    EXPECT_EQ(s.get("board.heater", &value), "");
    EXPECT_EQ(value, "1");
    EXPECT_NE(s.set("board.heater", "0"), "");
}

// A control request's value is outside input: whatever it is, set answers with a text.
TEST(Scenario, SetRefusesValuesThatAreNotJsonOrOverflowEveryNumber) {
    sim::Scenario s;
    // The first two are written like numbers but exceed the largest double, about 1.8e308.
    for (const char* value : {"80e267200", "1e999", "[1,", "\xff"})
        EXPECT_EQ(s.set("start_time", value), std::string("not a value: '") + value + "'");
    EXPECT_EQ(s.set("start_time", "819267200"), "");
}

} // namespace
