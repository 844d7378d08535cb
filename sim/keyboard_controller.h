// Model of the keyboard controller's command port 0x64: its pulse-reset command restarts the
// simulated computer.
#pragma once

#include "sim/port_bus.h"
#include <functional>

namespace sim {

namespace kbc {
constexpr uint16_t COMMAND_PORT = 0x64;
constexpr uint8_t CMD_PULSE_RESET = 0xFE;
// Status: system flag set, input and output buffers empty.
constexpr uint8_t STATUS_IDLE = 0x14;
} // namespace kbc

class KeyboardController : public PortDevice {
  public:
    explicit KeyboardController(std::function<void()> onReset) : onReset_(std::move(onReset)) {}
    uint8_t read(uint16_t) override { return kbc::STATUS_IDLE; }
    void write(uint16_t, uint8_t value) override {
        ++commands_;
        if (value == kbc::CMD_PULSE_RESET && onReset_) onReset_();
    }
    unsigned commands() const { return commands_; }

  private:
    std::function<void()> onReset_;
    unsigned commands_ = 0;
};

} // namespace sim
