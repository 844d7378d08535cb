// Helpers of the acquisition tests: bringing the board up for a radiometer type and a computer
// version, and a tap in front of the board model that replaces chosen conversion results.
#pragma once

#include "sim/acq_board.h"
#include "sim/world.h"
#include <cstdint>
#include <deque>
#include <vector>

namespace acqtest {

// Radiometer type (control side and simulated build), computer version and read-back version
// set, then the board brought up as start-up does.
void StartBoard(sim::World& world, int type = 3, int pcVersion = 1, int verifyLca = 0);

// The board's commands from `first` on, as texts ("switches state=3 verified").
std::vector<std::string> CommandTextsFrom(const sim::AcqBoard& board, size_t first);

// Sits on the board port of computer version 1 and passes everything to the board model, except
// that the result of each scripted conversion is replaced as it is shifted out. Plain frames
// only (a verified conversion's double read would see the replacement once).
class ResultTap : public sim::PortDevice {
  public:
    static constexpr int32_t PASS = -1; // a script entry that keeps the board's own result

    explicit ResultTap(sim::World& world);
    ~ResultTap() override;
    // Results of the next conversions the board starts, in order.
    void script(const std::vector<int32_t>& results);
    size_t pending() const { return script_.size(); }

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

  private:
    sim::World& world_;
    std::deque<int32_t> script_;
    uint64_t conversionsSeen_ = 0;
    int32_t current_ = PASS;
    bool readySeen_ = false;
    int nextBit_ = -1;
};

} // namespace acqtest
