/*
 * Simulates an azimuth drive that is controlled by text lines over a serial port. Bytes collect
 * until a carriage return; the finished line then reads or writes a register, changes the baud
 * rate or asks for the boot state, and the answer returns through the same UART. Writing the
 * command register starts motions, which are stored as start and end angles with their times, so
 * any position is interpolated on demand. A move needs an enabled, fault-free drive and takes its
 * target and speed from registers written beforehand.
 */
#include "sim/azimuth_controller.h"
#include "sim/scenario.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

// The longest valid request has 16 characters. Bytes beyond this limit are dropped and the line is
// answered with an error.
constexpr size_t MAX_LINE = 64;
constexpr uint64_t ANSWER_DELAY_NS = 500 * NS_PER_US;

// Register values of the scaling the controller reports: 4 x 65536 / 45 counts per degree,
// 6 x 4096 speed units and 6 x 256 acceleration units per degree per second.
const std::map<uint32_t, uint32_t> POWER_ON_REGISTERS = {
    {0x50, 0x0203}, {0x54, 4}, {0x55, 45}, {0x59, 6}, {0x5A, 1}, {0x5E, 6}, {0x5F, 1},
};

// Leaves the value untouched on failure. Length is not checked here; the callers pass 4 or 8
// digits, which fit 32 bits.
bool ParseHex(const std::string& text, uint32_t* value) {
    if (text.empty()) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        v = v * 16 + uint32_t(d);
    }
    *value = v;
    return true;
}

// fmod keeps the sign, so -30 needs the added turn to become 330.
double Wrap360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

} // namespace

AzimuthController::AzimuthController(VirtualClock& clock, Scenario& scenario, Uart16550& uart)
    : clock_(clock), scenario_(scenario), uart_(uart),
      random_(uint64_t(scenario.number("seed")) * 5 + 3) {
    baud_ = scenario.number("azimuth.baud");
    registers_ = POWER_ON_REGISTERS;
    const double start = scenario.number("azimuth.start_angle");
    motion_.from = motion_.to = start;
    zeroAngle_ = start;
    scenario.addLive("azimuth.angle", [this] {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", angle(clock_.now()));
        return std::string(text);
    });
    uart.attachFarEnd(this);
}

AzimuthController::~AzimuthController() {
    // Detaches only itself, so another far end attached in the meantime stays connected.
    if (uart_.farEnd() == this) uart_.attachFarEnd(nullptr);
}

// When this is false, completed lines are not carried out either, since byteFromUart returns
// before handleLine.
bool AzimuthController::answering() const {
    return scenario_.number("peripherals.azimuth") != 0.0 &&
           scenario_.number("azimuth.silent") == 0.0 &&
           scenario_.number("faults.silent_peripherals") == 0.0;
}

// With the power-on values this is about 5825.4, so 90 degrees are 524288 counts. Writing
// registers 0x54 or 0x55 changes the scale.
double AzimuthController::countsPerDegree() const {
    const auto r = [this](uint32_t reg) { return double(registers_.at(reg)); };
    return r(0x54) * 65536.0 / r(0x55);
}

void AzimuthController::byteFromUart(uint8_t byte, bool framingError, uint64_t ns) {
    if (framingError) lineGarbled_ = true;
    if (byte == '\n') return;
    if (byte != '\r') {
        if (line_.size() < MAX_LINE)
            line_.push_back(char(byte));
        else
            lineGarbled_ = true;
        return;
    }
    // Copied and reset first, so that every return below leaves an empty buffer for the next line.
    const std::string line = line_;
    const bool garbled = lineGarbled_;
    line_.clear();
    lineGarbled_ = false;
    if (scenario_.number("peripherals.azimuth") == 0.0) return; // not attached
    lines_.push_back(line);
    if (!answering()) return;
    if (garbled) {
        reply("ERROR", ns);
        return;
    }
    handleLine(line, ns);
}

void AzimuthController::handleLine(const std::string& line, uint64_t ns) {
    if (nextBaud_ > 0.0 && ns >= baudSwitchNs_) {
        baud_ = nextBaud_;
        nextBaud_ = 0.0;
    }
    // Done before the request is read, so a status or position query sees a completed reference
    // run.
    settle(ns);
    if (line == "BOOT?") return reply("APPLICATION", ns);
    if (line.rfind("BAUD", 0) == 0) {
        const int rate = std::atoi(line.c_str() + 4);
        if (rate != 9600 && rate != 19200 && rate != 38400 && rate != 57600 && rate != 115200)
            return reply("ERROR", ns);
        reply("OK", ns);
        // Set after the reply, which must still go out at the old rate; the switch waits until its
        // last byte has ended.
        nextBaud_ = rate;
        baudSwitchNs_ = replyEndNs_;
        return;
    }
    uint32_t reg = 0;
    if (line.size() == 7 && line.rfind("OR:", 0) == 0 && ParseHex(line.substr(3, 4), &reg)) {
        char text[32];
        std::snprintf(text, sizeof text, "%04X:%08X", reg, readRegister(reg, ns));
        return reply(text, ns);
    }
    uint32_t value = 0;
    // For example, OW:0124:00080000 sets the target register to 524288 counts.
    if (line.size() == 16 && line.rfind("OW:", 0) == 0 && line[7] == ':' &&
        ParseHex(line.substr(3, 4), &reg) && ParseHex(line.substr(8), &value)) {
        writeRegister(reg, value, ns);
        return reply("OK", ns);
    }
    reply("ERROR", ns);
}

void AzimuthController::reply(const std::string& text, uint64_t ns) {
    const double noise = scenario_.number("azimuth.line_errors");
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::string out = text + "\r";
    for (char& c : out)
        if (noise > 0.0 && chance(random_) < noise) c = char(random_() & 0xFF);
    const uint64_t earliest = ns + ANSWER_DELAY_NS;
    for (char c : out)
        uart_.sendToUart(uint8_t(c), earliest);
    // Ten bit times a byte: start bit, eight data bits and stop bit.
    const uint64_t byteNs = uint64_t(10.0 * double(NS_PER_S) / farBaud());
    replyEndNs_ = earliest + out.size() * byteNs;
}

double AzimuthController::farBaud() const {
    if (nextBaud_ > 0.0 && clock_.now() >= baudSwitchNs_) return nextBaud_;
    return baud_;
}

uint32_t AzimuthController::readRegister(uint32_t reg, uint64_t ns) {
    switch (reg) {
    case 0x32: {
        uint32_t s = 0;
        if (moving(ns)) s |= STATUS_MOVING;
        if (enabled_ && fault_ == 0) s |= STATUS_READY;
        if (referenced_) s |= STATUS_REFERENCED;
        return s;
    }
    case 0x70:
        return fault_;
    case 0x110:
        // Signed counts from the zero angle: one degree below it reads FFFFE93F.
        return uint32_t(int32_t(std::lround((position(ns) - zeroAngle_) * countsPerDegree())));
    default: {
        const auto it = registers_.find(reg);
        return it == registers_.end() ? 0 : it->second;
    }
    }
}

void AzimuthController::writeRegister(uint32_t reg, uint32_t value, uint64_t ns) {
    if (reg == 0x61) return command(value, ns);
    if (reg == 0x32 || reg == 0x70 || reg == 0x110) return; // read-only
    registers_[reg] = value;
}

// Refused commands change nothing, and the line is still answered OK. After a fault the drive
// needs 0x40 and then 0x01 before it moves again.
void AzimuthController::command(uint32_t word, uint64_t ns) {
    switch (word) {
    case 0x40:
        fault_ = 0;
        break;
    case 0x01:
        if (fault_ == 0) enabled_ = true;
        break;
    case 0x22:
        if (!enabled_ || fault_) break;
        referencing_ = true;
        startMotion(scenario_.number("azimuth.home_angle"),
                    scenario_.number("azimuth.reference_speed"), ns);
        break;
    case 0x21: {
        if (!enabled_ || fault_) break;
        // A move that interrupts a reference run cancels it, so its end point does not become the
        // zero angle.
        referencing_ = false;
        const double target = double(int32_t(registers_[0x124])) / countsPerDegree() + zeroAngle_;
        // With power-on scaling, 24576 units are one degree per second. A register never written
        // reads as 0, and startMotion then uses 1 degree per second.
        const double speed = double(registers_[0x125]) /
                             (double(registers_.at(0x59)) * 4096.0 / double(registers_.at(0x5A)));
        startMotion(target, speed, ns);
        if (scenario_.number("azimuth.drive_fault") != 0.0) {
            // A following error halfway: the drive stops and disables itself.
            scenario_.put("azimuth.drive_fault", 0);
            // Halving both time and travel keeps the speed: 0 to 90 degrees in 9 s becomes 0 to 45
            // in 4.5 s.
            motion_.endNs = motion_.startNs + (motion_.endNs - motion_.startNs) / 2;
            motion_.to = motion_.from + (motion_.to - motion_.from) / 2.0;
            fault_ = FAULT_FOLLOWING_ERROR;
            enabled_ = false;
        }
        break;
    }
    default:
        break;
    }
}

double AzimuthController::position(uint64_t ns) const {
    // Tested first, so a motion of zero length never reaches the division.
    if (ns >= motion_.endNs) return motion_.to;
    if (ns <= motion_.startNs) return motion_.from;
    const double f = double(ns - motion_.startNs) / double(motion_.endNs - motion_.startNs);
    return motion_.from + (motion_.to - motion_.from) * f;
}

double AzimuthController::angle(uint64_t ns) const {
    return Wrap360(position(ns));
}

void AzimuthController::startMotion(double to, double degPerSecond, uint64_t ns) {
    // Read before motion_ is overwritten, so a new command takes over from the angle reached so
    // far.
    const double from = position(ns);
    const double speed = degPerSecond > 0.0 ? degPerSecond : 1.0;
    motion_.from = from;
    motion_.to = to;
    motion_.startNs = ns;
    motion_.endNs = ns + uint64_t(std::fabs(to - from) / speed * double(NS_PER_S));
}

// Finishes a referencing run that has reached home: the position counts from there.
void AzimuthController::settle(uint64_t ns) {
    // The zero angle moves to home here, so register 0x110 then reads 0 until the next move.
    if (referencing_ && !moving(ns)) {
        referencing_ = false;
        referenced_ = true;
        zeroAngle_ = motion_.to;
    }
}

} // namespace sim
