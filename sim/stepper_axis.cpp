/*
 * Computes the axis position from the time asked for instead of advancing it: a move stores its
 * start, target, step count and time span, and angle interpolates between them. Starting a new
 * move first evaluates the old one at that moment. Times passed to angle must not precede the
 * start of the current move, as the difference is unsigned.
 */
#include "sim/stepper_axis.h"
#include "sim/acq_board_lines.h"
#include "sim/virtual_clock.h"
#include <cmath>

namespace sim {

void StepperAxis::place(double degrees, uint64_t now) {
    start_ = target_ = degrees;
    steps_ = 0;
    startNs_ = endNs_ = now;
}

void StepperAxis::startMove(uint64_t now, int direction, int steps, double stepDegrees,
                            double stepsPerSecond) {
    const double from = angle(now);
    startMoveTo(now, from + (direction ? 1.0 : -1.0) * steps * stepDegrees, steps, stepsPerSecond);
}

void StepperAxis::startMoveTo(uint64_t now, double targetDegrees, int steps,
                              double stepsPerSecond) {
    // Must be read before the fields below are overwritten, because angle still needs the old
    // move.
    start_ = angle(now);
    // Held to a nano-degree so that whole turns of steps land exactly where they started.
    target_ = std::round(targetDegrees * 1e9) / 1e9;
    steps_ = steps > 0 ? steps : 0;
    stepsPerSecond_ = stepsPerSecond > 0.0 ? stepsPerSecond : 1.0;
    startNs_ = now;
    // 150 steps at 75 per second take 2 s.
    endNs_ = now + uint64_t(std::llround(double(steps_) / stepsPerSecond_ * double(NS_PER_S)));
    if (steps_ == 0) start_ = target_;
}

double StepperAxis::angle(uint64_t now) const {
    if (now >= endNs_ || steps_ == 0) return target_;
    const double elapsed = double(now - startNs_) / double(NS_PER_S);
    // Whole steps only: 0.5 s at 75 per second is 37.5, so 37 are done.
    const double done = std::floor(elapsed * stepsPerSecond_);
    return start_ + (target_ - start_) * (done / double(steps_));
}

double WrapDegrees(double degrees, double low) {
    // fmod keeps the sign of its argument: -30 with low 0 stays -30 and becomes 330 below.
    double d = std::fmod(degrees - low, 360.0);
    if (d < 0.0) d += 360.0;
    return low + d;
}

int EncoderCount(double degreesFromZero, int zeroCount) {
    const long counts = std::lround(degreesFromZero * acq::ENCODER_COUNTS / 360.0) + zeroCount;
    long c = counts % acq::ENCODER_COUNTS;
    if (c < 0) c += acq::ENCODER_COUNTS;
    return int(c);
}

} // namespace sim
