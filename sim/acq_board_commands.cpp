// What the board does with a decoded frame: conversions, switches, heater, status, the stepper
// drives and the encoders.
#include "sim/acq_board.h"
#include "sim/azimuth_controller.h"
#include "sim/cmos_rtc.h"
#include "sim/scenario.h"
#include "sim/virtual_clock.h"
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

// An irr step is 0.24 degrees, so 375 steps turn that axis by 90. The ext step below comes to
// about 6200 steps a turn.
constexpr double IRR_STEP_DEG = 360.0 / 1500.0;
constexpr double EXT_STEP_DEG = 0.058064516;
// Used when the settings give no steps per turn: 600 coarse steps are 0.6 degrees each, 2400 fine
// steps 0.15.
constexpr int ELEVATION_STEPS_COARSE = 600;
constexpr int ELEVATION_STEPS_FINE = 2400;
constexpr double REFERENCE_ANGLE = -90.0;

std::string Hex(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", word);
    return text;
}

// Function codes that may arrive in a verified frame; execute rejects status, aux and elevation
// words sent that way.
bool Verifiable(int function) {
    return function == acq::FN_DETECTOR || function == acq::FN_HOUSEKEEPING ||
           function == acq::FN_SWITCHES || function == acq::FN_HEATER;
}

} // namespace

// Splits the word into a function code in bits 0..3 and an argument above them, and checks frame
// length and argument bits before acting. The 7-bit word 0x32, for example, is function 2 with
// argument 3 and converts housekeeping input 4. Move frames are only stored here; finishMove
// carries them out.
void AcqBoard::execute(uint32_t word, int bits, bool verified) {
    const int function = int(word & 0xF);
    const uint32_t arg = word >> 4;
    BoardCommand c;
    c.ns = now();
    c.word = word;
    c.bits = bits;
    c.verified = verified;
    c.verifyStyle = verified ? armedStyle_ : 0;
    c.readbacks = armedReadbacks_;
    // Cleared before any check, so a rejected frame uses up the armed readbacks too and they
    // cannot pass to the next command.
    armedReadbacks_ = 0;
    auto undefined = [&] {
        violation(std::string(verified ? "verified" : "plain") + " frame " + Hex(word) + " of " +
                  std::to_string(bits) + " bits with function code " + std::to_string(function) +
                  " is not defined");
    };
    if (verified && (bits != acq::BITS_VERIFIED || !Verifiable(function))) {
        undefined();
        return;
    }
    // The latch changes the meaning of the aux status bit. Status frames leave it set, so the rain
    // state can be polled repeatedly until another function code gets this far.
    if (function != acq::FN_STATUS) rainQueryLatched_ = false;
    switch (function) {
    case acq::FN_DETECTOR:
        if (bits != acq::BITS_DETECTOR) return undefined();
        c.kind = BoardCommand::Kind::Detector;
        c.address = int(arg & 0xF);
        record(c);
        startConversion(false, c.address, verified);
        return;
    case acq::FN_HOUSEKEEPING:
        // A plain frame has room for a 3-bit argument; the longer verified frame adds a fourth
        // bit, which must be zero. Arguments 0..7 select inputs 1..8.
        if (bits != (verified ? acq::BITS_VERIFIED : acq::BITS_HOUSEKEEPING) || (arg & 0x8))
            return undefined();
        c.kind = BoardCommand::Kind::Housekeeping;
        c.input = int(arg & 0x7) + 1;
        record(c);
        startConversion(true, c.input, verified);
        return;
    case acq::FN_SWITCHES:
        if (bits != (verified ? acq::BITS_VERIFIED : acq::BITS_SWITCHES) || (arg & 0xC))
            return undefined();
        c.kind = BoardCommand::Kind::Switches;
        c.switches = switches_ = int(arg & 0x3);
        record(c);
        return;
    case acq::FN_HEATER:
        if (bits != acq::BITS_HEATER || (arg & 0xE)) return undefined();
        c.kind = BoardCommand::Kind::Heater;
        c.heaterOn = heater_ = int(arg & 0x1);
        record(c);
        return;
    case acq::FN_STATUS:
        if (bits != acq::BITS_STATUS) return undefined();
        c.kind = BoardCommand::Kind::Status;
        record(c);
        output_ = Output::Status;
        // The word is built when the request arrives, so the bits shifted out later describe one
        // moment.
        outputWord_ = uint32_t(statusWord());
        outputIndex_ = 0;
        return;
    case acq::FN_AUX:
    case acq::FN_ELEVATION: {
        const bool elevation = function == acq::FN_ELEVATION;
        // Encoder requests and moves share function codes and are told apart by frame length, 6
        // bits against 20.
        if (bits == acq::BITS_ENCODER_REQUEST) {
            if (word != (elevation ? acq::WORD_ELEVATION_ENCODER : acq::WORD_AUX_ENCODER))
                return undefined();
            c.kind =
                elevation ? BoardCommand::Kind::ElevationEncoder : BoardCommand::Kind::AuxEncoder;
            record(c);
            output_ = Output::Encoder;
            outputWord_ = uint32_t(elevation ? elevationEncoderCount() : auxEncoderCount());
            outputIndex_ = 0;
            return;
        }
        if (bits != acq::BITS_MOVE) return undefined();
        // Must precede the move check: 0x31 also has bit 4 set and would otherwise be stored as an
        // aux move of zero steps.
        if (!elevation && word == acq::WORD_RAIN_QUERY) {
            c.kind = BoardCommand::Kind::RainQuery;
            record(c);
            rainQueryLatched_ = true;
            return;
        }
        // Bit 4 must be set in an aux move; in an elevation move the same bit is the mode.
        if (!elevation && !(arg & 0x1)) return undefined();
        // The move starts when the enable pulse after the finishing clocks ends the command.
        move_.active = true;
        // Kept undecoded, because where the step count starts depends on the number of finishing
        // clocks.
        move_.word = word;
        move_.strobeNs = now();
        return;
    }
    default:
        undefined();
    }
}

// Decodes the stored move once its finishing clocks are counted; a count other than 10 or 12 moves
// nothing and records no command. Elevation word 0x6436 has mode 1 and direction 1: after 12
// clocks it means 100 fine steps, after 10 clocks 25 coarse ones, both 15 degrees with the default
// steps per turn.
void AcqBoard::finishMove(int clocks) {
    const uint32_t w = move_.word;
    if (clocks != acq::FINISH_CLOCKS_SHIFT10 && clocks != acq::FINISH_CLOCKS_SHIFT8) {
        violation("motor command " + Hex(w) + " finished after " + std::to_string(clocks) +
                  " clocks (10 or 12 expected)");
        return;
    }
    const bool shift8 = clocks == acq::FINISH_CLOCKS_SHIFT8;
    // Only reported: the move goes ahead with the count from bit 10, without these two bits.
    if (!shift8 && (w & 0x300u))
        violation("motor command " + Hex(w) + " has bits 8..9 set but a step count from bit 10");
    const Settings& s = settings();
    BoardCommand c;
    c.ns = now();
    c.word = w;
    c.bits = acq::BITS_MOVE;
    c.finishClocks = clocks;
    c.direction = int((w >> 5) & 1u);
    c.steps = int(w >> (shift8 ? 8 : 10));
    if ((w & 0xF) == acq::FN_ELEVATION) {
        c.kind = BoardCommand::Kind::ElevationMove;
        c.mode = int((w >> 4) & 1u);
        c.fine = shift8;
        const int perTurn = s.elevationStepsPerTurn
                                ? s.elevationStepsPerTurn
                                : (shift8 ? ELEVATION_STEPS_FINE : ELEVATION_STEPS_COARSE);
        const double stepDeg = 360.0 / perTurn;
        const double speed = shift8 ? s.fineStepsPerSecond : s.elevationStepsPerSecond;
        // Sampled at each elevation move. While it is set, elevationBusy reports busy although the
        // axis stays where it is.
        elevationJammed_ = s.elevationJammed;
        if (elevationJammed_) {
            elevation_.place(elevation_.angle(now()), now());
        } else if (c.mode == 1) {
            elevation_.startMove(now(), c.direction, c.steps, stepDeg, speed);
        } else {
            // Mode 0: the reference run (0 steps) to the home position, or an absolute move to
            // a step position counted from it.
            const double from = WrapDegrees(elevation_.angle(now()), REFERENCE_ANGLE);
            // Placing the axis at its wrapped angle puts start and target on the same scale before
            // the distance is taken. With coarse steps, a count of 150 means a target of 0
            // degrees; from 30 degrees that is a run of 50 steps. The direction bit is recorded
            // but plays no part here.
            elevation_.place(from, now());
            const double target = REFERENCE_ANGLE + c.steps * stepDeg;
            const int steps = int(std::lround(std::fabs(from - target) / stepDeg));
            elevation_.startMoveTo(now(), target, steps, speed);
        }
    } else {
        c.kind = BoardCommand::Kind::AuxMove;
        // For aux moves the clock count selects the axis: 12 clocks drive ext, 10 drive irr. One
        // jam flag covers both.
        c.axis = shift8 ? BoardCommand::Axis::External : BoardCommand::Axis::Irr;
        StepperAxis& axis = shift8 ? ext_ : irr_;
        auxJammed_ = s.auxJammed;
        if (auxJammed_)
            axis.place(axis.angle(now()), now());
        else
            axis.startMove(now(), c.direction, c.steps, shift8 ? EXT_STEP_DEG : IRR_STEP_DEG,
                           s.auxStepsPerSecond);
    }
    record(c);
}

// Starts a detector or housekeeping conversion, dropping any pending output and replacing the
// previous conversion. The result is computed now and only its ready time lies ahead, so switch or
// axis changes during the wait do not affect it.
void AcqBoard::startConversion(bool housekeeping, int which, bool verified) {
    const Settings& s = settings();
    ++conversions_;
    output_ = Output::None;
    conversion_ = {};
    conversion_.active = true;
    conversion_.verified = verified;
    conversion_.readyNs = now() + (housekeeping ? s.housekeepingConversionNs : s.conversionNs);
    conversion_.neverReady = takeFault("faults.board_timeouts", s.faultTimeouts);
    conversion_.result = housekeeping ? housekeeping_.convert(which, now())
                                      : radiometer_.convert(which, view(), now());
    // Testing verified first means a plain conversion never asks for this fault.
    if (verified && takeFault("faults.board_result_errors", settings().faultResults))
        conversion_.corruptWords = 1;
}

// ---- state ----

namespace {
// Seconds from 1970-01-01 to 2000-01-01, the clock chip's epoch.
constexpr int64_t UNIX_SECONDS_AT_2000 = 946684800;
} // namespace

// Collects what the radiometer sees at this moment. Azimuth and time keep the defaults of View
// when no source is connected.
Radiometer::View AcqBoard::view() const {
    Radiometer::View v;
    v.elevation = elevationAngle();
    v.irr = irrAngle();
    v.ext = extAngle();
    v.switches = switches_;
    if (azimuthSource_) v.azimuth = azimuthSource_->angle(now());
    if (rtcSource_) v.unixSeconds = double(rtcSource_->seconds() + UNIX_SECONDS_AT_2000);
    return v;
}

double AcqBoard::elevationAngle() const {
    return WrapDegrees(elevation_.angle(now()), REFERENCE_ANGLE);
}
double AcqBoard::irrAngle() const {
    return WrapDegrees(irr_.angle(now()), -180.0);
}
double AcqBoard::extAngle() const {
    return WrapDegrees(ext_.angle(now()), -180.0);
}
bool AcqBoard::elevationBusy() const {
    return elevationJammed_ || elevation_.busy(now());
}
bool AcqBoard::auxBusy() const {
    return auxJammed_ || irr_.busy(now()) || ext_.busy(now());
}

int AcqBoard::elevationEncoderCount() const {
    const int zero = int(scenario_.number("mechanics.elevation_encoder_zero"));
    const int count = EncoderCount(elevationAngle() - REFERENCE_ANGLE, zero);
    // Type 12 counts the other way round: 100 becomes 3995.
    return int(scenario_.number("radiometer.type")) == 12 ? acq::ENCODER_COUNTS - 1 - count : count;
}

int AcqBoard::auxEncoderCount() const {
    const int zero = int(scenario_.number("mechanics.aux_encoder_zero"));
    const RadiometerBuild* b = FindRadiometerBuild(int(scenario_.number("radiometer.type")));
    // The external axis is measured from the reference angle. Builds without one, and types not
    // found, report the irr angle unshifted.
    if (b && b->externalAxis) return EncoderCount(extAngle() - REFERENCE_ANGLE, zero);
    return EncoderCount(irrAngle(), zero);
}

// The aux bit has two meanings: after a rain query it is set when dry, otherwise when either aux
// axis is busy or jammed. A moving elevation with a latched query and no rain thus gives 0xC,
// unless the rain input line adds 0x2.
int AcqBoard::statusWord() const {
    int word = 0;
    if (elevationBusy()) word |= acq::STATUS_ELEVATION_BUSY;
    if (rainQueryLatched_) {
        if (!housekeeping_.raining()) word |= acq::STATUS_AUX_BUSY_OR_DRY;
    } else if (auxBusy()) {
        word |= acq::STATUS_AUX_BUSY_OR_DRY;
    }
    if (housekeeping_.rainInputLine()) word |= acq::STATUS_RAIN_INPUT;
    return word;
}

void AcqBoard::placeElevation(double degrees) {
    elevation_.place(degrees, now());
}
void AcqBoard::placeIrr(double degrees) {
    irr_.place(degrees, now());
}
void AcqBoard::placeExt(double degrees) {
    ext_.place(degrees, now());
}

// ---- record texts ----

std::string BoardCommand::text() const {
    // Only the fields that matter to the kind are written, as in "elevation-move mode=1
    // direction=1 steps=100 fine"; time, raw word and readbacks are left out.
    std::string t;
    switch (kind) {
    case Kind::Detector:
        t = "detector address=" + std::to_string(address);
        break;
    case Kind::Housekeeping:
        t = "housekeeping input=" + std::to_string(input);
        break;
    case Kind::Switches:
        t = "switches state=" + std::to_string(switches);
        break;
    case Kind::Heater:
        t = "heater on=" + std::to_string(heaterOn);
        break;
    case Kind::Status:
        t = "status";
        break;
    case Kind::RainQuery:
        t = "rain-query";
        break;
    case Kind::ElevationEncoder:
        t = "elevation-encoder";
        break;
    case Kind::AuxEncoder:
        t = "aux-encoder";
        break;
    case Kind::ElevationMove:
        t = "elevation-move mode=" + std::to_string(mode) +
            " direction=" + std::to_string(direction) + " steps=" + std::to_string(steps) +
            (fine ? " fine" : " coarse");
        break;
    case Kind::AuxMove:
        t = std::string("aux-move axis=") + (axis == Axis::Irr ? "irr" : "ext") +
            " direction=" + std::to_string(direction) + " steps=" + std::to_string(steps);
        break;
    }
    if (verified) t += " verified";
    return t;
}

} // namespace sim
