#include "sim/acq_board.h"
#include "sim/scenario.h"
#include "sim/virtual_clock.h"
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

// Shifting a 32-bit value by 32 is undefined, so full width is handled apart. Mask(12) is 0xFFF.
uint32_t Mask(int bits) {
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

std::string Hex(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", word);
    return text;
}

std::string Degrees(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", d);
    return text;
}

} // namespace

AcqBoard::AcqBoard(VirtualClock& clock, Scenario& scenario)
    : clock_(clock), scenario_(scenario), radiometer_(scenario), housekeeping_(scenario) {
    // The start angle is rounded to the 0.6 degree grid counted from -90: 0.5 lies 150.83 steps
    // up, becomes 151 steps and so 0.6 degrees.
    const double stepDeg = 360.0 / 600.0;
    const double start = scenario.number("mechanics.elevation_start");
    elevation_.place(-90.0 + std::round((start + 90.0) / stepDeg) * stepDeg, 0);
    irr_.place(scenario.number("mechanics.irr_start"), 0);
    ext_.place(scenario.number("mechanics.ext_start"), 0);
    // These callbacks keep the board's address, so it must not move or be destroyed while the
    // scenario can still call them.
    scenario.addLive("board.heater", [this] { return std::to_string(heater_); });
    scenario.addLive("board.switches", [this] { return std::to_string(switches_); });
    scenario.addLive("mirror.elevation", [this] { return Degrees(elevationAngle()); });
    scenario.addLive("mirror.irr", [this] { return Degrees(irrAngle()); });
    scenario.addLive("mirror.ext", [this] { return Degrees(extAngle()); });
}

const AcqBoard::Settings& AcqBoard::settings() {
    if (settings_.version == scenario_.version()) return settings_;
    const Scenario& s = scenario_;
    Settings n;
    n.version = s.version();
    n.conversionNs = uint64_t(std::llround(s.number("board.conversion_us") * NS_PER_US));
    n.housekeepingConversionNs =
        uint64_t(std::llround(s.number("board.housekeeping_conversion_us") * NS_PER_US));
    n.elevationStepsPerSecond = s.number("mechanics.elevation_steps_per_second");
    n.fineStepsPerSecond = s.number("mechanics.fine_steps_per_second");
    n.auxStepsPerSecond = s.number("mechanics.aux_steps_per_second");
    n.elevationZero = int(s.number("mechanics.elevation_encoder_zero"));
    n.auxZero = int(s.number("mechanics.aux_encoder_zero"));
    n.type = int(s.number("radiometer.type"));
    if (const RadiometerBuild* b = FindRadiometerBuild(n.type)) {
        n.elevationStepsPerTurn = b->elevationStepsPerTurn;
        n.externalAxis = b->externalAxis;
        n.invertedElevationEncoder = b->invertedElevationEncoder;
    }

    n.faultTimeouts = s.number("faults.board_timeouts");
    n.faultReadbacks = s.number("faults.board_readback_errors");
    n.faultResults = s.number("faults.board_result_errors");
    n.elevationJammed = s.number("faults.elevation_drive_jammed") != 0.0;
    n.auxJammed = s.number("faults.aux_drive_jammed") != 0.0;
    settings_ = n;
    return settings_;
}

// ---- port paths ----

uint8_t AcqBoard::read(uint16_t port) {
    if (port == acq::DIRECTION_PORT_V1) return direction_;
    return readPort(latch_, direction_);
}

void AcqBoard::write(uint16_t port, uint8_t value) {
    if (port == acq::DIRECTION_PORT_V1) {
        direction_ = value;
        // A new direction setting allows the pin warning again, so each faulty set-up is reported
        // once and not at every write.
        portWarned_ = false;
        return;
    }
    latch_ = value;
    drivePort(latch_, direction_, "port 0x78");
}

void AcqBoard::portNotSetUp(const char* where) {
    recordViolation(std::string("board written through ") + where +
                    " before its pins were set up as outputs");
    portWarned_ = true;
}

// Puts the port and the protocol state back to idle, dropping a running conversion or move. Mirror
// positions, heater, switches and records are kept.
void AcqBoard::reset() {
    latch_ = 0;
    direction_ = 0;
    portWarned_ = false;
    lines_ = 0;
    input_ = 0;
    bitCount_ = 0;
    readbackActive_ = false;
    readbackStrobeRequest_ = false;
    armed_ = false;
    armedReadbacks_ = 0;
    output_ = Output::None;
    rainQueryLatched_ = false;
    conversion_ = {};
    move_ = {};
}

// ---- lines ----

void AcqBoard::showResult() {
    output_ = Output::Result;
    outputWord_ = conversion_.result;
    outputIndex_ = 0;
}

void AcqBoard::onEdges(uint8_t changed) {
    if (changed & acq::EN) {
        if (lines_ & acq::EN)
            onEnableRising();
        else
            onEnableFalling();
    }
    if ((changed & acq::STROBE) && (lines_ & acq::STROBE)) onStrobe();
    if ((changed & acq::CLK) && (lines_ & acq::CLK)) onClock();
}

void AcqBoard::findCycleHalf(uint64_t t) {
    constexpr uint64_t HALF = acq::CYCLE_PERIOD_NS / 2;
    const uint64_t phase = t % acq::CYCLE_PERIOD_NS;
    cycleHigh_ = phase < HALF;
    cycleHalfStart_ = t - phase % HALF;
    cycleHalfEnd_ = cycleHalfStart_ + HALF;
}

void AcqBoard::onClock() {
    if (clockQuietly(lines_)) return;
    if (!(lines_ & acq::EN)) {
        violation("clock while EN is low with no frame to read back");
        return;
    }
    if (output_ == Output::Encoder) {
        ++outputIndex_;
        violation("more than 12 encoder bits clocked");
        return;
    }
    // A conversion that never got READY is given up by the next frame.
    if (!conversion_.neverReady) violation("clocked before READY (a read without a request)");
    conversion_ = {};
    armed_ = false; // a new frame replaces a frame that was read back
    input_ = (input_ << 1) | ((lines_ & acq::DOUT) ? 1u : 0u);
    ++bitCount_;
}

void AcqBoard::onStrobe() {
    if (!(lines_ & acq::EN)) {
        // With EN low a strobe executes nothing; it is only noted, and onEnableRising checks it.
        if (readbackActive_)
            readbackStrobeRequest_ = true;
        else
            violation("strobe while EN is low with no frame to read back");
        return;
    }
    if (output_ != Output::None) {
        violation("strobe while the board's output was not read out");
        output_ = Output::None;
        conversion_ = {};
    }
    // A motor command is completed by EN falling, so a strobe before that discards the move.
    if (move_.active) {
        violation("motor command " + Hex(move_.word) + " not finished by an enable pulse");
        move_ = {};
    }
    if (bitCount_ == 0) {
        // With no new bits the strobe releases the frame that was read back. It is disarmed first,
        // so one read-back allows one execution.
        if (armed_) {
            armed_ = false;
            execute(armedWord_, armedBits_, true);
        } else {
            violation("strobe without a frame");
        }
    } else {
        // The last argument tells execute whether the frame was read back; this one was not.
        execute(input_ & Mask(bitCount_), bitCount_, false);
    }
    input_ = 0;
    bitCount_ = 0;
}

// Falling EN has several meanings, and the first state that fits takes the edge: end of a verified
// conversion, end of an encoder read, end of a move, an abandoned output, and last the read-back
// of a frame. The order matters, because clocks counted during a move belong to finishMove and
// must not be taken for a frame. The bits are saved and cleared first, so no path leaves them for
// the next frame.
void AcqBoard::onEnableFalling() {
    const int clocks = bitCount_;
    const uint32_t word = input_ & Mask(clocks);
    input_ = 0;
    bitCount_ = 0;
    if (conversion_.active && conversion_.verified) {
        // The end of a verified conversion, read or timed out.
        conversion_ = {};
        output_ = Output::None;
        if (clocks) violation("enable pulse after " + std::to_string(clocks) + " stray clocks");
        return;
    }
    if (output_ == Output::Encoder) {
        if (outputIndex_ < acq::BITS_ENCODER)
            violation("encoder read ended after " + std::to_string(outputIndex_) + " bits");
        output_ = Output::None;
        return;
    }
    if (move_.active) {
        finishMove(clocks);
        move_ = {};
        return;
    }
    if (output_ != Output::None || conversion_.active) {
        violation("enable pulse while a plain conversion or status was not read out");
        output_ = Output::None;
        conversion_ = {};
        return;
    }
    if (clocks > 0) {
        // Taking EN low after a frame asks the board to read the frame back.
        readbackActive_ = true;
        readbackStrobeRequest_ = false;
        readbackStyle_ = 1;
        readbackWord_ = word;
        readbackBits_ = clocks;
        readbackIndex_ = 0;
        readbackShown_ = word;
        if (takeFault("faults.board_readback_errors", settings().faultReadbacks))
            readbackShown_ ^= 1u;
        ++readbackCount_;
        return;
    }
    violation("enable pulse with nothing to finish or read back");
}

// The end of a read-back arms the frame but does not run it. The program can compare the bits
// first, then strobe to execute, or clock in a new frame, which disarms this one.
void AcqBoard::onEnableRising() {
    if (readbackActive_) {
        readbackActive_ = false;
        // A strobe during read-back belongs to the second style and needs a clock while it is
        // high.
        if (readbackStrobeRequest_ && readbackStyle_ != 2)
            violation("read-back strobe without a clock inside it");
        armed_ = true;
        armedWord_ = readbackWord_;
        armedBits_ = readbackBits_;
        armedStyle_ = readbackStyle_;
        ++armedReadbacks_;
    }
    input_ = 0;
    bitCount_ = 0;
}

// ---- faults ----

int AcqBoard::takeFault(const char* name, double pending) {
    // A count of 2 fails twice, being stored as 1 and then 0; after that the board works normally.
    if (pending == 0.0) return 0;
    // A positive count is used up one by one; a negative value fails every time.
    if (pending > 0.0) scenario_.put(name, nlohmann::json(int64_t(pending) - 1));
    return 1;
}

// ---- records ----

void AcqBoard::record(BoardCommand command) {
    // The counter runs on when old entries are dropped, so it can exceed the number of stored
    // commands.
    ++commandCount_;
    if (commands_.size() >= RECORD_LIMIT) commands_.pop_front();
    commands_.push_back(command);
}

void AcqBoard::violation(const std::string& text) {
    ++violationCount_;
    // The oldest entry makes room, so a long run keeps its latest violations and bounded memory.
    if (violations_.size() >= RECORD_LIMIT) violations_.pop_front();
    violations_.push_back({now(), text});
}

void AcqBoard::recordViolation(const std::string& text) {
    violation(text);
}

void AcqBoard::clearRecords() {
    commands_.clear();
    violations_.clear();
    commandCount_ = violationCount_ = 0;
}

std::vector<std::string> AcqBoard::commandTexts() const {
    std::vector<std::string> texts;
    for (const BoardCommand& c : commands_)
        texts.push_back(c.text());
    return texts;
}

std::string AcqBoard::violationSummary() const {
    std::string text;
    for (const BoardViolation& v : violations_) {
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "[%llu ns] ", static_cast<unsigned long long>(v.ns));
        text.append(stamp).append(v.text).append("\n");
    }
    return text;
}

} // namespace sim
