// Installations and scripted far ends for the tests of the serial peripherals.
#pragma once

#include "sim/serial_far_end.h"
#include "sim/uart16550.h"
#include "tests/support/sim_instrument.h"
#include <string>
#include <vector>

namespace test {

// RAD.ID and a QRV.CFG of zeros as the minimal installation, with the GPS receiver's kind and
// the computer version set.
inline void WritePeripheralInstallation(SimInstrument& qrv, int gpsType, int pcVersion,
                                        int radiometerType = 3) {
    qrv.writeFile("QRV/RAD.ID", std::to_string(radiometerType) + "\r\n");
    std::string cfg;
    for (int line = 1; line <= 23; ++line) {
        std::string value = line == 12 ? "4" : line == 18 ? "3" : line == 19 ? "1" : "0";
        if (line == 10) value = std::to_string(gpsType);
        if (line == 22) value = std::to_string(pcVersion);
        cfg += value + " // line " + std::to_string(line) + "\r\n";
    }
    qrv.writeFile("QRV/QRV.CFG", cfg);
}

// A device that sends scripted text on a serial port: each chunk when the clock reaches its
// time (bytes at the port's rate, one after the other), and records what it gets.
class ScriptedDevice : public sim::SerialFarEnd {
  public:
    explicit ScriptedDevice(sim::Uart16550& uart) : uart_(uart) { uart_.attachFarEnd(this); }
    ~ScriptedDevice() override { uart_.attachFarEnd(nullptr); }

    void at(uint64_t ns, const std::string& text) { chunks_.push_back({ns, text}); }
    void byteFromUart(uint8_t byte, bool, uint64_t) override { received.push_back(char(byte)); }
    void advanceTo(uint64_t ns) override {
        for (auto& c : chunks_)
            if (!c.sent && c.ns <= ns) {
                c.sent = true;
                uart_.sendToUart(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
            }
    }

    std::string received;

  private:
    struct Chunk {
        uint64_t ns;
        std::string text;
        bool sent = false;
    };
    sim::Uart16550& uart_;
    std::vector<Chunk> chunks_;
};

} // namespace test
