/*
 * Serves a file of byte registers through an index/data port pair: a write to the index port picks
 * the register that data-port accesses then use. The data path itself is inline in the included
 * header.
 */
#include "sim/chipset.h"
#include "sim/chipset_data.h"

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

uint8_t Chipset::read(uint16_t port) {
    if (port == chipset::INDEX_PORT) return index_;
    return readData();
}

void Chipset::write(uint16_t port, uint8_t value) {
    if (port == chipset::INDEX_PORT) {
        index_ = value;
        return;
    }
    writeData(value);
}

void Chipset::notifyObservers(uint8_t value) {
    for (const WriteObserver& observer : observers_)
        observer(index_, value);
}

void Chipset::pinsNotGpio() {
    // Set so that writeData() reports this once; reset() re-arms it.
    warned_ = true;
    board_.recordViolation("chipset register 0xA9 written while its pins are not GPIO "
                           "(register 0x39 bits 0, 1 set)");
}

} // namespace sim
