// One stepper-driven axis: its true angle, moving a whole step at a time at a fixed step rate.
#pragma once

#include <cstdint>

namespace sim {

class StepperAxis {
  public:
    // Puts the axis at an angle at once (power-up position, tests).
    void place(double degrees, uint64_t now);
    // Starts a move of `steps` steps of `stepDegrees` each (negative direction when direction
    // is 0) at `stepsPerSecond`; a move still running continues from where it is.
    void startMove(uint64_t now, int direction, int steps, double stepDegrees,
                   double stepsPerSecond);
    // Starts a move that ends exactly at `targetDegrees` after `steps` steps (a reference run
    // ends at the home position whatever the step size).
    void startMoveTo(uint64_t now, double targetDegrees, int steps, double stepsPerSecond);

    double angle(uint64_t now) const;
    bool busy(uint64_t now) const { return now < endNs_; }
    // The last move's step count and its end; for tests.
    int lastSteps() const { return steps_; }
    uint64_t moveEndNs() const { return endNs_; }

  private:
    double start_ = 0.0;
    double target_ = 0.0;
    int steps_ = 0;
    uint64_t startNs_ = 0;
    uint64_t endNs_ = 0;
    double stepsPerSecond_ = 1.0;
};

// Angle brought into [low, low + 360).
double WrapDegrees(double degrees, double low);

// A 12-bit absolute encoder: the count at an angle (degrees from the encoder's zero count).
int EncoderCount(double degreesFromZero, int zeroCount);

} // namespace sim
