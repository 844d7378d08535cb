#include "sim/chipset.h"
#include "sim/acq_board.h"
#include "sim/watchdog.h"

namespace sim {

Chipset::Chipset(AcqBoard& board) : board_(board) {
    reset();
}

void Chipset::reset() {
    registers_.fill(0);
    registers_[acq::GPIO_PIN_FUNCTION_REGISTER] = chipset::PIN_FUNCTION_POWER_ON;
    index_ = 0;
    warned_ = false;
}

bool Chipset::boardPinsAreGpio() const {
    return (registers_[acq::GPIO_PIN_FUNCTION_REGISTER] & acq::GPIO_PIN_FUNCTION_MASK) == 0;
}

uint8_t Chipset::read(uint16_t port) {
    if (port == chipset::INDEX_PORT) return index_;
    if (index_ == acq::GPIO_DATA_REGISTER && boardPinsAreGpio())
        return board_.readPort(registers_[index_], registers_[acq::GPIO_DIRECTION_REGISTER]);
    return registers_[index_];
}

void Chipset::write(uint16_t port, uint8_t value) {
    if (port == chipset::INDEX_PORT) {
        index_ = value;
        return;
    }
    writeData(value);
}

void Chipset::writeData(uint8_t value) {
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
    for (const WriteObserver& observer : observers_)
        observer(index_, value);
}

void Chipset::pinsNotGpio() {
    warned_ = true;
    board_.recordViolation("chipset register 0xA9 written while its pins are not GPIO "
                           "(register 0x39 bits 0, 1 set)");
}

} // namespace sim
