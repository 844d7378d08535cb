/*
 * Prepares the board for a test and puts a tap on its port. Each access the tap receives still
 * goes to the board model. A write that raises the model's conversion count takes the next script
 * entry, and the reads that follow have their data bit swapped for the scripted one.
 */
#include "tests/support/acq_support.h"
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "sim/acq_board_lines.h"

namespace acqtest {

void StartBoard(sim::World& world, int type, int pcVersion, int verifyLca) {
    world.scenario.put("radiometer.type", type);
    State.RadiometerType = type;
    ApplyRadiometerType();
    HwConfig.PcVersion = pcVersion;
    HwConfig.VerifyLca = verifyLca;
    InitBoard();
}

std::vector<std::string> CommandTextsFrom(const sim::AcqBoard& board, size_t first) {
    std::vector<std::string> texts;
    const auto& commands = board.commands();
    for (size_t i = first; i < commands.size(); ++i)
        texts.push_back(commands[i].text());
    return texts;
}

ResultTap::ResultTap(sim::World& world) : world_(world) {
    conversionsSeen_ = world_.board().conversions();
    world_.bus.attach(sim::acq::PORT_V1, sim::acq::PORT_V1, this);
}

ResultTap::~ResultTap() {
    // Gives the port back to the board, so the bus keeps no pointer to the dead tap.
    world_.bus.attach(sim::acq::PORT_V1, sim::acq::PORT_V1, &world_.board());
}

void ResultTap::script(const std::vector<int32_t>& results) {
    script_.insert(script_.end(), results.begin(), results.end());
}

void ResultTap::write(uint16_t port, uint8_t value) {
    world_.board().write(port, value);
    if (world_.board().conversions() == conversionsSeen_) return;
    conversionsSeen_ = world_.board().conversions();
    current_ = PASS;
    if (!script_.empty()) {
        current_ = script_.front();
        script_.pop_front();
    }
    readySeen_ = false;
    // Sixteen bits, highest first: a scripted 5 gives thirteen reads with DIN clear, then set,
    // clear, set.
    nextBit_ = current_ == PASS ? -1 : 15;
}

uint8_t ResultTap::read(uint16_t port) {
    uint8_t value = world_.board().read(port);
    if (nextBit_ < 0) return value;
    // The read that first shows READY passes unchanged; bit 15 goes into the one after it.
    if (!readySeen_) {
        readySeen_ = (value & sim::acq::READY) != 0;
        return value;
    }
    value = static_cast<uint8_t>(value & ~sim::acq::DIN);
    if ((current_ >> nextBit_) & 1) value = static_cast<uint8_t>(value | sim::acq::DIN);
    --nextBit_;
    return value;
}

} // namespace acqtest
