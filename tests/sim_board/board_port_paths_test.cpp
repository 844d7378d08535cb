// The world's direct port path (World::portIn / portOut, which the program's port operations
// take) against the bus's device table (PortBus::in / out): two worlds built alike and driven
// with the same accesses must answer alike and end alike, whichever way each access went.
#include "sim/world.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using sim::World;

struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
    uint64_t delayNs; // virtual time before the access
};

// Accesses as a program makes them, mixed with misuse: whole frames with their polls and
// result bits, the board's lines one at a time (DOUT, CLK, STROBE, EN), bytes of garbage, the
// chipset's other registers (direction, pin function, the watchdog's), the clock chip, COM1
// and (with `pauses`) pauses that cross the conversion time, the cycle signal's halves and the
// clock's service period.
std::vector<Access> Accesses(uint32_t seed, int count, bool pauses) {
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return uint32_t(random() % n); };
    std::vector<Access> accesses;
    uint8_t shadow = sim::acq::EN;
    const uint8_t lines[] = {sim::acq::DOUT, sim::acq::CLK, sim::acq::CLK, sim::acq::STROBE,
                             sim::acq::EN};
    // Chipset registers with the value that leaves the board usable (and the watchdog armed).
    const std::pair<uint8_t, uint8_t> registers[] = {{0xA5, 0x1F}, {0x39, 0x00}, {0x37, 0x40},
                                                     {0x38, 0x00}, {0x3B, 0x00}, {0x3C, 0x00}};
    // Plain frames: detector, housekeeping, status, switches.
    const std::pair<uint32_t, int> frames[] = {{0x60, 8}, {0x32, 7}, {0x08, 4}, {0x24, 6}};
    const uint64_t delays[] = {0, 1000, 30000, 2000000, 15000000, 60000000};
    auto add = [&](bool write, uint16_t port, uint8_t value) {
        const uint64_t delay = pauses && below(40) == 0 ? delays[below(6)] : 0;
        accesses.push_back({write, port, value, delay});
    };
    auto set = [&](uint8_t line, bool on) {
        shadow = uint8_t(on ? shadow | line : shadow & ~line);
        add(true, 0x23, shadow);
    };
    auto clockBits = [&](int n) {
        for (int i = 0; i < n; ++i) {
            add(false, 0x23, 0);
            set(sim::acq::CLK, true);
            set(sim::acq::CLK, false);
        }
    };
    while (int(accesses.size()) < count) {
        const uint32_t kind = below(100);
        if (kind < 45) {
            shadow ^= lines[below(5)];
            add(true, 0x23, shadow);
        } else if (kind < 75) {
            add(false, 0x23, 0);
        } else if (kind < 77) {
            add(true, 0x23, uint8_t(random()));
        } else if (kind < 87) {
            // A frame as the program sends it, polls for READY and the result's bits, or a
            // frame read back with EN low.
            const auto [word, bits] = frames[below(4)];
            set(sim::acq::EN, true);
            set(sim::acq::STROBE, false);
            for (int bit = bits - 1; bit >= 0; --bit) {
                set(sim::acq::DOUT, (word >> bit) & 1u);
                set(sim::acq::CLK, true);
                set(sim::acq::CLK, false);
            }
            if (below(4) == 0) {
                set(sim::acq::EN, false);
                clockBits(int(below(10)));
                set(sim::acq::EN, true);
            }
            set(sim::acq::STROBE, true);
            set(sim::acq::STROBE, false);
            for (uint32_t poll = below(40); poll > 0; --poll)
                add(false, 0x23, 0);
            clockBits(int(below(20)));
        } else if (kind < 90) {
            // Another chipset register, a value for it, and back to the board's.
            const auto [index, usable] = registers[below(6)];
            add(true, 0x22, index);
            add(true, 0x23, below(3) ? usable : uint8_t(random()));
            add(true, 0x22, 0xA9);
        } else if (kind < 95) {
            add(true, 0x70, uint8_t(below(14)));
            add(false, 0x71, 0);
        } else {
            add(below(4) == 0, uint16_t(0x3F8 + below(8)), uint8_t(random()));
        }
    }
    return accesses;
}

// Brings up a world as the program does on computer version 0: fast clock, the board's pins
// as GPIO, the direction register, EN high.
void BringUp(World& w, bool direct) {
    w.clock.setSpeed(sim::Speed::Fast);
    auto out = [&](uint16_t port, uint8_t value) {
        if (direct)
            w.portOut(port, value);
        else
            w.bus.out(port, value);
    };
    const std::pair<uint16_t, uint8_t> setUp[] = {{0x22, 0x39}, {0x23, 0x00}, {0x22, 0xA5},
                                                  {0x23, 0x1F}, {0x22, 0xA9}, {0x23, 0x08}};
    for (auto [port, value] : setUp)
        out(port, value);
}

std::string Ending(World& w) {
    std::string text = "now " + std::to_string(w.clock.now()) + " accesses " +
                       std::to_string(w.bus.accessCount()) + " commands " +
                       std::to_string(w.board().commandCount()) + " violations " +
                       std::to_string(w.board().violationCount()) + " conversions " +
                       std::to_string(w.board().conversions()) + " readbacks " +
                       std::to_string(w.board().readbacks()) + " chipset writes " +
                       std::to_string(w.chipset().writes()) + " reset " +
                       std::to_string(w.resetRequested()) + " expiries " +
                       std::to_string(w.watchdog().expiries()) + "\n";
    for (const std::string& c : w.board().commandTexts())
        text += c + "\n";
    text += w.board().violationSummary();
    for (int r = 0; r < 256; ++r)
        text += std::to_string(w.chipset().registerValue(uint8_t(r))) + " ";
    return text;
}

TEST(PortPaths, TheDirectPathAndTheDeviceTableDriveTheSameWorld) {
    const std::string scenario = R"({"seed": 7, "scene": {"fixed_temperature": 180.0},
                                     "watchdog": {"timeout_s": 0.002}})";
    // With pauses most of the time passes between accesses; without, the watchdog runs out and
    // conversions finish in the middle of the board's traffic.
    const std::pair<uint32_t, bool> runs[] = {{1, true}, {2, true}, {3, false}, {4, false}};
    for (auto [seed, pauses] : runs) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (pauses ? " with pauses" : ""));
        sim::Scenario a, b;
        a.loadText(scenario);
        b.loadText(scenario);
        World direct(std::move(a)), table(std::move(b));
        BringUp(direct, true);
        BringUp(table, false);
        int observed[2] = {0, 0};
        const std::vector<Access> accesses = Accesses(seed, 200000, pauses);
        for (size_t i = 0; i < accesses.size(); ++i) {
            const Access& x = accesses[i];
            if (i == accesses.size() / 2) {
                // Write observers from here on: every write then takes the whole way.
                direct.chipset().addWriteObserver([&](uint8_t, uint8_t) { ++observed[0]; });
                table.chipset().addWriteObserver([&](uint8_t, uint8_t) { ++observed[1]; });
            }
            direct.clock.advance(x.delayNs);
            table.clock.advance(x.delayNs);
            if (x.write) {
                direct.portOut(x.port, x.value);
                table.bus.out(x.port, x.value);
            } else {
                const int viaDirect = direct.portIn(x.port), viaTable = table.bus.in(x.port);
                ASSERT_EQ(viaDirect, viaTable) << "access " << i << " port " << x.port;
            }
            ASSERT_EQ(direct.clock.now(), table.clock.now()) << "access " << i;
            ASSERT_EQ(direct.watchdog().expiries(), table.watchdog().expiries()) << "access " << i;
        }
        EXPECT_EQ(observed[0], observed[1]);
        EXPECT_GT(direct.board().commandCount(), 100u) << "frames reached the board";
        EXPECT_GT(direct.board().conversions(), 10u) << "conversions were read out";
        EXPECT_GT(direct.board().violationCount(), 10u) << "misuse was recorded";
        EXPECT_EQ(Ending(direct), Ending(table));
    }
}

} // namespace
