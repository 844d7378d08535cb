// The main loop: keys, the mirror exercise, and reproducible fast runs.
#include "core/main_loop.h"
#include "core/state.h"
#include "platform/platform_setup.h"
#include "tests/support/sim_instrument.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr uint64_t S = sim::NS_PER_S;

// The key is due 3 s after start-up, so the run must end between 3 and 3.5 s, with at least three
// ticks counted by then.
TEST(MainLoop, AnyKeyButEEndsTheProgram) {
    for (int key : {int('q'), int('x'), int(' '), 27}) {
        test::SimInstrument qrv;
        qrv.writeMinimalInstallation(3);
        qrv.keyAfterStartUp(3 * S, key);
        EXPECT_EQ(qrv.runMain(), EXIT_BY_KEY);
        // Start-up itself uses virtual time, so its end is subtracted before the limits are
        // compared.
        const uint64_t afterStartUp = qrv.world().clock.now() - qrv.startUpEnd();
        EXPECT_GE(afterStartUp, 3 * S);
        EXPECT_LT(afterStartUp, 3 * S + S / 2);
        EXPECT_GE(State.TickCount, 3);
    }
}

// Timeline after start-up: the exercise begins at 2 s, the tick counter is sampled at 10 and 29 s,
// the second key resumes the loop at 30 s and q ends it at 40 s. The resumed loop has about ten
// seconds to tick, comfortably more than the five required.
TEST(MainLoop, ESuspendsTheLoopForTheMirrorExerciseAndASecondEResumesIt) {
    for (int first : {int('e'), int('E')}) {
        test::SimInstrument qrv;
        qrv.writeMinimalInstallation(3);
        qrv.keyAfterStartUp(2 * S, first);
        qrv.keyAfterStartUp(30 * S, 'E');
        qrv.keyAfterStartUp(40 * S, 'q');
        // Sample the tick counter while the exercise runs: no housekeeping happens then.
        int ticksAt10 = -1, ticksAt29 = -1;
        auto& clock = qrv.world().clock;
        clock.addServiceHook([&] {
            // startUpEnd() is 0 until start-up has finished. Using 0 as the elapsed time until
            // then keeps the samples from being taken during start-up.
            const uint64_t t = qrv.startUpEnd() ? clock.now() - qrv.startUpEnd() : 0;
            // The value -1 marks a sample not yet taken, so each one is stored once, at the first
            // hook call at or after its time.
            if (ticksAt10 < 0 && t >= 10 * S) ticksAt10 = State.TickCount;
            if (ticksAt29 < 0 && t >= 29 * S) ticksAt29 = State.TickCount;
        });
        const InstrumentState* state = &State;
        EXPECT_EQ(qrv.runMain(), EXIT_BY_KEY);
        EXPECT_EQ(ticksAt10, ticksAt29) << "the exercise must not run the tick";
        EXPECT_GT(state->TickCount, ticksAt29 + 5) << "the loop resumed after the second key";
        EXPECT_EQ(state->OperatingMode, MODE_STANDBY);
        EXPECT_GE(clock.now() - qrv.startUpEnd(), 40 * S);
    }
}

TEST(MainLoop, AKeyOtherThanEDuringTheExerciseEndsTheProgram) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    qrv.keyAfterStartUp(3 * S, 'e');
    qrv.keyAfterStartUp(20 * S, 'x');
    EXPECT_EQ(qrv.runMain(), EXIT_BY_KEY);
    // The exercise waits 5 s between moves, so the key is seen within one wait.
    EXPECT_LT(qrv.world().clock.now() - qrv.startUpEnd(), 26 * S);
}

TEST(MainLoop, AKeyFromTheControlChannelActsLikeTheKeyboard) {
    test::SimInstrument qrv;
    qrv.writeMinimalInstallation(3);
    auto& world = qrv.world();
    bool sent = false;
    world.clock.addServiceHook([&] {
        // The flag turns true only when the channel answers ok, so a refused command is repeated
        // at the next hook call and an accepted one is not sent twice.
        if (!sent && qrv.startUpEnd() && world.clock.now() >= qrv.startUpEnd() + 3 * S)
            sent = world.handleControl("key z").text == "ok";
    });
    EXPECT_EQ(qrv.runMain(), EXIT_BY_KEY);
    EXPECT_TRUE(sent);
    EXPECT_LT(world.clock.now() - qrv.startUpEnd(), 4 * S);
}

// Keys are paths relative to the root, so the contents of two runs can be compared even if their
// root directories differ.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = test::ReadHostFile(entry.path().string());
    return files;
}

TEST(MainLoop, AFastRunIsReproducible) {
    std::string screens[2];
    std::map<std::string, std::string> files[2];
    int64_t times[2];
    for (int run = 0; run < 2; ++run) {
        // Both runs get the same seed and a fresh instrument. Screen, files and time are collected
        // inside the loop body, while that instrument still exists.
        test::SimInstrument qrv(R"({"seed": 7})");
        qrv.writeMinimalInstallation(3);
        qrv.keyAfterStartUp(30 * S, 'q');
        ASSERT_EQ(qrv.runMain(), EXIT_BY_KEY);
        screens[run] = platform::ScreenText();
        files[run] = FilesUnder(qrv.root());
        times[run] = int64_t(qrv.world().clock.now());
    }
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(times[0], times[1]);
}

}  // namespace
