// The chipset's data port, inline: on the computer version whose board sits behind register
// 0xA9, every line change and every line read of the board protocol passes here.
#pragma once

#include "sim/acq_board.h"
#include "sim/chipset.h"
#include "sim/watchdog.h"

namespace sim {

inline uint8_t Chipset::readData() {
    if (index_ == acq::GPIO_DATA_REGISTER && boardPinsAreGpio())
        return board_.readPort(registers_[index_], registers_[acq::GPIO_DIRECTION_REGISTER]);
    return registers_[index_];
}

inline void Chipset::writeData(uint8_t value) {
    ++writes_;
    registers_[index_] = value;
    if (index_ == acq::GPIO_DATA_REGISTER) {
        if (boardPinsAreGpio()) {
            board_.drivePort(value, registers_[acq::GPIO_DIRECTION_REGISTER],
                             "chipset register 0xA9");
        } else if (!warned_) {
            pinsNotGpio();
        }
    }
    if (watchdog_) watchdog_->registerWritten(index_, value);
    if (!observers_.empty()) notifyObservers(value);
}

inline bool Chipset::readDataQuietly(uint8_t* value) {
    if (index_ == acq::GPIO_DATA_REGISTER && boardPinsAreGpio())
        return board_.readPortQuietly(registers_[index_], registers_[acq::GPIO_DIRECTION_REGISTER],
                                      value);
    *value = registers_[index_];
    return true;
}

inline bool Chipset::writeDataQuietly(uint8_t value) {
    if (index_ != acq::GPIO_DATA_REGISTER || !boardPinsAreGpio() || !observers_.empty())
        return false;
    // The watchdog sees the write as a poll (register 0xA9 is not one of its own).
    if (watchdog_ && watchdog_->due()) return false;
    if (!board_.drivePortQuietly(value, registers_[acq::GPIO_DIRECTION_REGISTER])) return false;
    ++writes_;
    registers_[index_] = value;
    return true;
}

} // namespace sim
