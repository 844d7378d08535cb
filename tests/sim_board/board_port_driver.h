// Drives the simulated acquisition board with raw port accesses, as the instrument's computer
// does: a fast, seeded world, the set-up of either computer version and the bit-level frame
// operations. Virtual time moves by the 1 us of each port access and by explicit delays.
#pragma once

#include "sim/acq_board_lines.h"
#include "sim/world.h"
#include <cstdint>
#include <memory>
#include <string>

namespace test {

class BoardPortDriver {
  public:
    // pcVersion 0: the chipset's register 0xA9 behind 0x22/0x23; 1: port 0x78.
    explicit BoardPortDriver(const std::string& scenarioJson = "{}", int pcVersion = 0,
                             bool initialise = true)
        : pcVersion_(pcVersion) {
        sim::Scenario scenario;
        scenario.loadText(scenarioJson);
        world_ = std::make_unique<sim::World>(std::move(scenario));
        world_->clock.setSpeed(sim::Speed::Fast);
        if (initialise) init();
    }

    sim::World& world() { return *world_; }
    sim::AcqBoard& board() { return world_->board(); }
    sim::Scenario& scenario() { return world_->scenario; }
    uint64_t now() const { return world_->clock.now(); }
    void delayMs(int ms) { world_->clock.advance(uint64_t(ms) * sim::NS_PER_MS); }
    void delayUs(int us) { world_->clock.advance(uint64_t(us) * sim::NS_PER_US); }

    // The computer's set-up of the board port, then EN high.
    void init() {
        sim::PortBus& bus = world_->bus;
        if (pcVersion_ == 0) {
            bus.out(0x22, 0x39);
            const uint8_t pins = bus.in(0x23);
            bus.out(0x23, uint8_t(pins & ~0x03));
            bus.out(0x22, 0xA5);
            bus.out(0x23, 0x1F);
            bus.out(0x22, 0x3E);
            bus.out(0x23, 0xE0);
            bus.out(0x22, 0xA9);
        } else {
            bus.out(0x98, 0x1F);
        }
        shadow_ = sim::acq::EN;
        write();
        write();
        delayMs(20);
    }

    uint16_t port() const { return pcVersion_ == 0 ? 0x23 : 0x78; }
    uint8_t in() { return world_->bus.in(port()); }
    bool line(uint8_t mask) { return (in() & mask) != 0; }

    void set(uint8_t mask, bool on) {
        shadow_ = uint8_t(on ? shadow_ | mask : shadow_ & ~mask);
        write();
    }
    void clockPulse() {
        set(sim::acq::CLK, true);
        set(sim::acq::CLK, false);
    }
    void strobe() {
        set(sim::acq::STROBE, true);
        set(sim::acq::STROBE, false);
    }
    void enablePulse(int delayMs_ = 1) {
        set(sim::acq::EN, false);
        delayMs(delayMs_);
        set(sim::acq::EN, true);
    }
    void shiftOut(uint32_t word, int n) {
        for (int bit = n - 1; bit >= 0; --bit) {
            set(sim::acq::DOUT, (word >> bit) & 1u);
            clockPulse();
        }
    }
    uint32_t readWord(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            value = value * 2 + (line(sim::acq::DIN) ? 1 : 0);
            clockPulse();
        }
        return value;
    }
    void sendCommand(uint32_t word, int n) {
        shiftOut(word, n);
        strobe();
    }
    // One read-back of a verified frame (style 1 or 2); the word read.
    uint32_t readBack(uint32_t word, int style) {
        shiftOut(word, 8);
        set(sim::acq::EN, false);
        if (style == 2) {
            set(sim::acq::STROBE, true);
            clockPulse();
            set(sim::acq::STROBE, false);
        }
        const uint32_t value = readWord(8);
        set(sim::acq::EN, true);
        return value;
    }
    // A verified frame: read back until it agrees (at most `attempts`), then strobe. The
    // number of read-backs, or 0 when none agreed.
    int sendVerified(uint32_t word, int style, int attempts = 10) {
        for (int i = 1; i <= attempts; ++i)
            if (readBack(word, style) == word) {
                strobe();
                return i;
            }
        return 0;
    }
    // Polls of READY until it rises (at most `polls`); -1 on a time-out.
    int waitReady(int polls = 2000) {
        for (int i = 0; i < polls; ++i)
            if (line(sim::acq::READY)) return i;
        return -1;
    }
    // A conversion with a plain or verified (style 1, 2) frame; -1 on a time-out.
    int32_t convert(uint32_t word, int bits, int verifyStyle = 0) {
        if (verifyStyle == 0)
            sendCommand(word, bits);
        else
            sendVerified(word, verifyStyle);
        if (waitReady() < 0) {
            if (verifyStyle) enablePulse(0);
            return -1;
        }
        if (verifyStyle == 0) return int32_t(readWord(16));
        uint32_t a, b;
        do {
            a = readWord(16);
            b = readWord(16);
        } while (a != b);
        enablePulse(0);
        return int32_t(a);
    }
    int32_t detector(int address, int verifyStyle = 0) {
        return convert(uint32_t(address) * 16, 8, verifyStyle);
    }
    int32_t housekeeping(int input, int verifyStyle = 0) {
        return convert(uint32_t(input - 1) * 16 + 2, verifyStyle ? 8 : 7, verifyStyle);
    }
    int status() {
        sendCommand(0x8, 4);
        delayMs(1);
        return int(readWord(4));
    }
    // A move frame, its finishing clocks and the enable pulse.
    void move(uint32_t word, int finishClocks) {
        sendCommand(word, 20);
        delayMs(1);
        for (int i = 0; i < finishClocks; ++i)
            clockPulse();
        enablePulse();
    }
    void elevationMove(int mode, int direction, int steps, bool fine = false) {
        move(uint32_t(steps) << (fine ? 8 : 10) | uint32_t(mode + 2 * direction) * 16 | 6,
             fine ? 12 : 10);
    }
    void irrMove(int direction, int steps) {
        move(uint32_t(steps) * 1024 + uint32_t(2 * direction + 1) * 16 + 1, 10);
    }
    void extMove(int direction, int steps) {
        move(uint32_t(steps) * 256 + uint32_t(direction) * 32 + 17, 12);
    }
    // One encoder reading: 12 bits, least significant first.
    int encoder(uint32_t requestWord) {
        sendCommand(requestWord, 6);
        delayMs(5);
        int value = 0;
        for (int i = 0; i < 12; ++i) {
            if (line(sim::acq::DIN)) value |= 1 << i;
            clockPulse();
        }
        enablePulse();
        return value;
    }

  private:
    void write() { world_->bus.out(port(), shadow_); }

    int pcVersion_;
    uint8_t shadow_ = 0;
    std::unique_ptr<sim::World> world_;
};

} // namespace test
