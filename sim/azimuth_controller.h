// Model of the azimuth positioner's servo controller at the far end of COM3: a line protocol
// ("BOOT?", "BAUDn", "OR:rrrr" reads a register, "OW:rrrr:vvvvvvvv" writes one, each line ended
// by CR and answered by one line), a servo that moves at the commanded speed, referencing to
// its home position, drive faults and their reset.
//
// Registers (power-on values):
//   0x32 status: 0x1 referencing or motion in progress, 0x4000 | 0x8000 enabled (ready),
//        0x100000 referenced; 0x50 firmware version; 0x54/0x55, 0x59/0x5A, 0x5E/0x5F scaling
//        numerators and denominators; 0x61 command word (write: 0x40 reset fault, 0x01 enable,
//        0x22 start referencing, 0x21 start positioning); 0x70 fault code; 0x110 actual
//        position (counts, signed); 0x124 target (counts), 0x125 speed, 0x127/0x128
//        acceleration and deceleration; any other register reads 0 and takes what is written.
// Scenario: peripherals.azimuth (attached and answering), azimuth.baud (its rate at power-on),
// azimuth.start_angle, azimuth.home_angle, azimuth.reference_speed (deg/s), azimuth.silent
// (no replies), azimuth.line_errors (probability per reply byte of a garbled byte),
// azimuth.drive_fault (set to 1: the next positioning stops halfway with a fault; the
// model clears it to 0 when it struck). Live: azimuth.angle.
#pragma once

#include "sim/serial_far_end.h"
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace sim {

class Scenario;
class Uart16550;
class VirtualClock;

class AzimuthController : public SerialFarEnd {
  public:
    static constexpr uint32_t STATUS_MOVING = 0x1;
    static constexpr uint32_t STATUS_READY = 0x4000 | 0x8000;
    static constexpr uint32_t STATUS_REFERENCED = 0x100000;
    static constexpr uint32_t FAULT_FOLLOWING_ERROR = 0x8611;

    AzimuthController(VirtualClock& clock, Scenario& scenario, Uart16550& uart);
    ~AzimuthController() override;

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override;
    double farBaud() const override;

    // The true azimuth in [0, 360).
    double angle(uint64_t ns) const;
    double baud() const { return farBaud(); }
    bool referenced() const { return referenced_; }
    // Every command line received whole, in order (what the driver sent).
    const std::vector<std::string>& lines() const { return lines_; }
    // A register as the controller holds it (the written value, or the power-on one).
    uint32_t registerValue(uint32_t reg) const {
        const auto it = registers_.find(reg);
        return it == registers_.end() ? 0 : it->second;
    }
    // Counts per degree as the scaling registers give them.
    double countsPerDegree() const;

  private:
    struct Motion {
        double from = 0.0, to = 0.0; // degrees, unwrapped
        uint64_t startNs = 0, endNs = 0;
    };
    bool answering() const;
    void handleLine(const std::string& line, uint64_t ns);
    void reply(const std::string& text, uint64_t ns);
    uint32_t readRegister(uint32_t reg, uint64_t ns);
    void writeRegister(uint32_t reg, uint32_t value, uint64_t ns);
    void command(uint32_t word, uint64_t ns);
    double position(uint64_t ns) const; // unwrapped degrees
    bool moving(uint64_t ns) const { return ns < motion_.endNs; }
    void startMotion(double to, double degPerSecond, uint64_t ns);
    void settle(uint64_t ns);

    VirtualClock& clock_;
    Scenario& scenario_;
    Uart16550& uart_;
    double baud_ = 9600.0;
    // A rate change takes effect once the answer to it has left at the old rate.
    double nextBaud_ = 0.0;
    uint64_t baudSwitchNs_ = 0;
    uint64_t replyEndNs_ = 0;
    std::string line_;
    bool lineGarbled_ = false;
    std::vector<std::string> lines_;
    std::map<uint32_t, uint32_t> registers_;
    Motion motion_;
    bool referencing_ = false;
    bool referenced_ = false;
    bool enabled_ = false;
    uint32_t fault_ = 0;
    double zeroAngle_ = 0.0; // where the position register reads 0
    std::mt19937_64 random_;
};

} // namespace sim
