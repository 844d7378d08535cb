// Model of the chipset's configuration registers behind the index/data pair 0x22/0x23: a file
// of 256 byte registers. Register 0xA9 is a general-purpose I/O register whose pins carry the
// acquisition board's lines (direction in register 0xA5, pin function in register 0x39).
// Other models (the watchdog) watch the register writes through observers.
#pragma once

#include "sim/acq_board_lines.h"
#include "sim/port_bus.h"
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

class AcqBoard;
class ChipsetWatchdog;

namespace chipset {
constexpr uint16_t INDEX_PORT = 0x22;
constexpr uint16_t DATA_PORT = 0x23;
// Power-on value of the pin-function register: the board pins are not yet GPIO.
constexpr uint8_t PIN_FUNCTION_POWER_ON = 0x03;
} // namespace chipset

class Chipset : public PortDevice {
  public:
    // Called after every write of a register through the data port: index, value.
    using WriteObserver = std::function<void(uint8_t index, uint8_t value)>;

    explicit Chipset(AcqBoard& board);

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    // The data port's side of read and write, for the world's direct port path; inline in
    // sim/chipset_data.h.
    inline uint8_t readData();
    inline void writeData(uint8_t value);
    // The same for the accesses that only read or set the board's lines (AcqBoard's
    // readPortQuietly, drivePortQuietly); false, with nothing done, for the others.
    inline bool readDataQuietly(uint8_t* value);
    inline bool writeDataQuietly(uint8_t value);
    // Registers back to their power-on values (the index too); observers stay.
    void reset() override;

    void addWriteObserver(WriteObserver observer) { observers_.push_back(std::move(observer)); }
    // The watchdog sees every register write first, through a direct call.
    void setWatchdog(ChipsetWatchdog* watchdog) { watchdog_ = watchdog; }
    uint8_t index() const { return index_; }
    uint8_t registerValue(uint8_t index) const { return registers_[index]; }
    // Sets a register from a model or test, without observers and without port traffic.
    void setRegister(uint8_t index, uint8_t value) { registers_[index] = value; }
    uint64_t writes() const { return writes_; }

  private:
    bool boardPinsAreGpio() const {
        return (registers_[acq::GPIO_PIN_FUNCTION_REGISTER] & acq::GPIO_PIN_FUNCTION_MASK) == 0;
    }
    [[gnu::noinline]] void pinsNotGpio();
    void notifyObservers(uint8_t value);

    AcqBoard& board_;
    std::array<uint8_t, 256> registers_{};
    uint8_t index_ = 0;
    uint64_t writes_ = 0;
    bool warned_ = false;
    ChipsetWatchdog* watchdog_ = nullptr;
    std::vector<WriteObserver> observers_;
};

} // namespace sim
