// Model of the data acquisition board behind its bit-banged serial port: it decodes the command
// frames from the CLK, DOUT, STROBE and EN lines, reads verified frames back, converts detector
// and housekeeping inputs, shifts results out on DIN, drives the cycle signal, and holds the
// switch register, the blower heater, the two stepper drives and their absolute encoders.
//
// A frame's length is the number of bits clocked since the last strobe or enable pulse. Every
// decoded command is recorded, and so is every protocol violation, so that tests can check the
// exact traffic of the control program.
#pragma once

#include "sim/acq_board_lines.h"
#include "sim/housekeeping_inputs.h"
#include "sim/port_bus.h"
#include "sim/radiometer.h"
#include "sim/stepper_axis.h"
#include "sim/virtual_clock.h"
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

class AzimuthController;
class CmosRtc;

class Scenario;
class VirtualClock;

// One command the board acted on.
struct BoardCommand {
    enum class Kind {
        Detector,
        Housekeeping,
        Switches,
        Heater,
        Status,
        RainQuery,
        ElevationMove,
        ElevationEncoder,
        AuxMove,
        AuxEncoder,
    };
    enum class Axis { Irr, External };

    Kind kind = Kind::Status;
    uint64_t ns = 0;   // when the board acted on it
    uint32_t word = 0; // the command word as shifted in
    int bits = 0;      // its frame length
    bool verified = false;
    // How the read-back was requested: 1 by taking EN low, 2 by a strobe with one clock while
    // EN was low; 0 for plain frames. readbacks counts the read-backs before the strobe.
    int verifyStyle = 0;
    int readbacks = 0;

    int address = 0;       // Detector: 2 x board input + receiver - 1
    int input = 0;         // Housekeeping: 1..8
    int switches = 0;      // Switches: the register value 0..3
    int heaterOn = 0;      // Heater
    int mode = 0;          // ElevationMove: 1 relative, 0 reference run (0 steps) or absolute
    int direction = 0;     // moves: 1 positive
    int steps = 0;         // moves
    int finishClocks = 0;  // moves: clocks between the strobe and the enable pulse (10 or 12)
    bool fine = false;     // ElevationMove: step count from bit 8 (0.15 degree resolution)
    Axis axis = Axis::Irr; // AuxMove: IRR mirror (steps from bit 10) or external axis (bit 8)

    // "detector address=6", "switches state=3 verified", "elevation-move mode=1 direction=1
    // steps=8 coarse", "aux-move axis=irr direction=0 steps=5", ...
    std::string text() const;
};

struct BoardViolation {
    uint64_t ns = 0;
    std::string text;
};

class AcqBoard : public PortDevice {
  public:
    AcqBoard(VirtualClock& clock, Scenario& scenario);

    // Computer version 1: the board port (0x78) and its direction register (0x98).
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    // A reset of the computer: the interface starts over; what the board latched (switches,
    // heater) and the mechanics stay.
    void reset() override;

    // The lines themselves, whichever computer port drives them. Inline: the program clocks
    // every bit of every frame through here; only the edges the board acts on leave the header.
    void driveLines(uint8_t outputs) {
        settle();
        const uint8_t old = lines_;
        lines_ = outputs & acq::OUTPUT_LINES;
        const uint8_t changed = old ^ lines_;
        // EN acts on both edges, STROBE and CLK on their rising edge, DOUT on none.
        if ((changed & acq::EN) | (changed & lines_ & (acq::STROBE | acq::CLK))) onEdges(changed);
    }
    uint8_t inputLines() {
        settle();
        const uint64_t t = now();
        return uint8_t((conversionReady() ? acq::READY : 0) | dinLine() |
                       (cycleHigh(t) ? acq::CYCLE : 0));
    }
    // A general-purpose port in front of the lines: a latch and a direction register (1 =
    // output). Only pins set as outputs drive the board; output pins read back their latch.
    void drivePort(uint8_t latch, uint8_t direction, const char* where) {
        if ((direction & acq::OUTPUT_LINES) != acq::OUTPUT_LINES) {
            // Pins that are not outputs leave the board's lines where they were.
            if (!portWarned_) portNotSetUp(where);
            return;
        }
        driveLines(latch & acq::OUTPUT_LINES);
    }
    uint8_t readPort(uint8_t latch, uint8_t direction) {
        return uint8_t((latch & direction) | (inputLines() & ~direction));
    }
    // readPort and drivePort for the accesses that change nothing but what they read or the
    // lines themselves: no result to show, the cycle signal's half known, no edge the board
    // acts on. False, with nothing done, for any other access (make it through readPort or
    // drivePort then).
    bool readPortQuietly(uint8_t latch, uint8_t direction, uint8_t* value) const {
        const uint64_t t = now();
        const bool ready = conversionReady();
        if ((output_ == Output::None && ready) || t < cycleHalfStart_ || t >= cycleHalfEnd_)
            return false;
        const uint8_t lines =
            uint8_t((ready ? acq::READY : 0) | dinLine() | (cycleHigh_ ? acq::CYCLE : 0));
        *value = uint8_t((latch & direction) | (lines & ~direction));
        return true;
    }
    bool drivePortQuietly(uint8_t latch, uint8_t direction) {
        if ((direction & acq::OUTPUT_LINES) != acq::OUTPUT_LINES) return false;
        if (output_ == Output::None && conversionReady()) return false;
        const uint8_t lines = latch & acq::OUTPUT_LINES;
        const uint8_t changed = lines_ ^ lines;
        if ((changed & acq::EN) | (changed & lines & acq::STROBE)) return false;
        if ((changed & lines & acq::CLK) && !clockQuietly(lines)) return false;
        lines_ = lines;
        return true;
    }
    // Lets a port path report misuse (a board port written before it was set up).
    void recordViolation(const std::string& text);

    // Recorded traffic: the latest RECORD_LIMIT commands and violations (a long run would
    // otherwise fill memory); the counts include those no longer kept.
    static constexpr size_t RECORD_LIMIT = 200000;
    const std::deque<BoardCommand>& commands() const { return commands_; }
    const std::deque<BoardViolation>& violations() const { return violations_; }
    uint64_t commandCount() const { return commandCount_; }
    uint64_t violationCount() const { return violationCount_; }
    void clearRecords();
    // Texts of the recorded commands / violations, one per entry; for test messages.
    std::vector<std::string> commandTexts() const;
    std::string violationSummary() const;
    uint64_t conversions() const { return conversions_; }
    uint64_t readbacks() const { return readbackCount_; }

    // What the board holds.
    int switches() const { return switches_; }
    int heater() const { return heater_; }
    double elevationAngle() const;
    double irrAngle() const;
    double extAngle() const;
    bool elevationBusy() const;
    bool auxBusy() const;
    int elevationEncoderCount() const;
    int auxEncoderCount() const;
    // The 4-bit status word as the next status frame would latch it.
    int statusWord() const;
    // Mechanics for tests: put an axis somewhere without a move.
    void placeElevation(double degrees);
    void placeIrr(double degrees);
    void placeExt(double degrees);
    const StepperAxis& elevationAxis() const { return elevation_; }
    const StepperAxis& auxAxis(BoardCommand::Axis axis) const {
        return axis == BoardCommand::Axis::Irr ? irr_ : ext_;
    }

    Radiometer& radiometer() { return radiometer_; }
    HousekeepingInputs& housekeeping() { return housekeeping_; }
    // The scene the detectors see now (mirror angles and switch register).
    Radiometer::View view() const;
    // Where the azimuth and the time of a view come from (both may stay unset).
    void setPointingSources(const AzimuthController* azimuth, const CmosRtc* rtc) {
        azimuthSource_ = azimuth;
        rtcSource_ = rtc;
    }

  private:
    enum class Output { None, Result, Status, Encoder };
    struct Conversion {
        bool active = false;
        bool verified = false;
        bool neverReady = false;
        uint64_t readyNs = 0;
        uint16_t result = 0;
        int corruptWords = 0; // verified read-outs whose first word is wrong
    };
    struct PendingMove {
        bool active = false;
        uint32_t word = 0;
        uint64_t strobeNs = 0;
    };
    struct Settings {
        uint64_t version = 0;
        uint64_t conversionNs = 0;
        uint64_t housekeepingConversionNs = 0;
        double elevationStepsPerSecond = 75.0;
        double fineStepsPerSecond = 300.0;
        double auxStepsPerSecond = 75.0;
        int elevationZero = 0;
        int auxZero = 0;
        int type = 3;
        int elevationStepsPerTurn = 0; // 0: by the drive's resolution
        bool externalAxis = false;
        bool invertedElevationEncoder = false;
        double faultTimeouts = 0.0;
        double faultReadbacks = 0.0;
        double faultResults = 0.0;
        bool elevationJammed = false;
        bool auxJammed = false;
    };

    const Settings& settings();
    uint64_t now() const { return clock_.now(); }
    // A finished conversion puts its result on the output shift register.
    void settle() {
        if (output_ == Output::None && conversionReady()) showResult();
    }
    void showResult();
    // The line changes the board acts on.
    void onEdges(uint8_t changed);
    void onClock();
    // A rising clock edge with the lines at `lines` that shifts a bit in or out and records
    // nothing; false, with nothing done, for the others (onClock takes those).
    bool clockQuietly(uint8_t lines) {
        if (!(lines & acq::EN)) {
            if (!readbackActive_) return false;
            if (lines & acq::STROBE) {
                // The read-back request of the second board version: the clock inside the
                // strobe loads the read-back register instead of shifting it.
                readbackIndex_ = 0;
                readbackStyle_ = 2;
            } else {
                ++readbackIndex_;
            }
            return true;
        }
        if (output_ != Output::None) {
            if (output_ == Output::Encoder && outputIndex_ == acq::BITS_ENCODER) return false;
            ++outputIndex_;
            if (output_ == Output::Result && !conversion_.verified &&
                outputIndex_ >= acq::BITS_RESULT) {
                output_ = Output::None;
                conversion_ = {};
            } else if (output_ == Output::Status && outputIndex_ >= acq::BITS_STATUS_WORD) {
                output_ = Output::None;
            }
            return true;
        }
        if (conversion_.active) return false;
        armed_ = false; // a new frame replaces a frame that was read back
        input_ = (input_ << 1) | ((lines & acq::DOUT) ? 1u : 0u);
        ++bitCount_;
        return true;
    }
    void onStrobe();
    void onEnableFalling();
    void onEnableRising();
    void execute(uint32_t word, int bits, bool verified);
    void finishMove(int clocks);
    void startConversion(bool housekeeping, int which, bool verified);
    int takeFault(const char* name, double pending);
    // The DIN line (acq::DIN or 0): the bit the board shifts out. Without a branch on the bit,
    // which is as random as the data.
    uint8_t dinLine() const {
        uint32_t word = outputWord_, shift = 0;
        bool valid = false;
        if (readbackActive_) {
            valid = readbackIndex_ < readbackBits_;
            word = readbackShown_;
            shift = uint32_t(readbackBits_ - 1 - readbackIndex_);
        } else if (output_ == Output::None) {
            return 0;
        } else if (output_ == Output::Result) {
            // A verified result is shifted out twice; the index counts on.
            valid = true;
            if (conversion_.corruptWords > 0 && outputIndex_ < acq::BITS_RESULT) word ^= 0x0100u;
            shift = uint32_t(acq::BITS_RESULT - 1) - uint32_t(outputIndex_) % acq::BITS_RESULT;
        } else if (output_ == Output::Status) {
            valid = outputIndex_ < acq::BITS_STATUS_WORD;
            shift = uint32_t(acq::BITS_STATUS_WORD - 1 - outputIndex_);
        } else {
            valid = outputIndex_ < acq::BITS_ENCODER;
            shift = uint32_t(outputIndex_);
        }
        const uint32_t bit = (word >> (shift & 31u)) & uint32_t(valid);
        return uint8_t(bit * acq::DIN);
    }
    // The half period the time falls in is kept, so that most reads need no division.
    bool cycleHigh(uint64_t t) {
        if (t < cycleHalfStart_ || t >= cycleHalfEnd_) findCycleHalf(t);
        return cycleHigh_;
    }
    void findCycleHalf(uint64_t t);
    [[gnu::noinline]] void portNotSetUp(const char* where);
    void record(BoardCommand command);
    void violation(const std::string& text);
    bool conversionReady() const {
        return conversion_.active && !conversion_.neverReady && now() >= conversion_.readyNs;
    }

    VirtualClock& clock_;
    Scenario& scenario_;
    Radiometer radiometer_;
    const AzimuthController* azimuthSource_ = nullptr;
    const CmosRtc* rtcSource_ = nullptr;
    HousekeepingInputs housekeeping_;
    Settings settings_;

    uint8_t direction_ = 0; // version-1 direction register
    uint8_t latch_ = 0;     // version-1 port latch
    bool portWarned_ = false;
    // The half period of the cycle signal last read: [start, end) and its level.
    uint64_t cycleHalfStart_ = 0;
    uint64_t cycleHalfEnd_ = 0;
    bool cycleHigh_ = false;
    uint8_t lines_ = 0;  // output lines as the board sees them
    uint32_t input_ = 0; // bits shifted in since the last strobe or enable pulse
    int bitCount_ = 0;

    // Verified frame read-back (EN low).
    bool readbackActive_ = false;
    bool readbackStrobeRequest_ = false; // version-2 request: STROBE high while EN low
    int readbackStyle_ = 1;
    uint32_t readbackWord_ = 0;  // what the board latched
    uint32_t readbackShown_ = 0; // what it shifts out (a fault may corrupt it)
    int readbackIndex_ = 0;
    int readbackBits_ = 0;
    bool armed_ = false; // a read-back frame waits for its strobe
    uint32_t armedWord_ = 0;
    int armedBits_ = 0;
    int armedStyle_ = 0;
    int armedReadbacks_ = 0;

    Output output_ = Output::None;
    uint32_t outputWord_ = 0;
    int outputIndex_ = 0;
    bool rainQueryLatched_ = false;
    Conversion conversion_;
    PendingMove move_;

    int switches_ = 0;
    int heater_ = 0;
    StepperAxis elevation_;
    StepperAxis irr_;
    StepperAxis ext_;
    // A jammed drive took its last move command and stays busy without moving.
    bool elevationJammed_ = false;
    bool auxJammed_ = false;

    std::deque<BoardCommand> commands_;
    std::deque<BoardViolation> violations_;
    uint64_t commandCount_ = 0;
    uint64_t violationCount_ = 0;
    uint64_t conversions_ = 0;
    uint64_t readbackCount_ = 0;
};

} // namespace sim
