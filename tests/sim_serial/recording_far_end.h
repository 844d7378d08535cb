// A far end for serial-port tests: records what the UART sends and how its lines move.
#pragma once

#include "sim/serial_far_end.h"
#include <cstdint>
#include <string>
#include <vector>

namespace test {

class RecordingFarEnd : public sim::SerialFarEnd {
  public:
    struct Byte {
        uint8_t value;
        bool framingError;
        uint64_t ns;
    };
    struct Lines {
        bool dtr, rts;
        uint64_t ns;
    };

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override {
        bytes.push_back(Byte{byte, framingError, ns});
    }
    void linesFromUart(bool dtr, bool rts, uint64_t ns) override {
        lines.push_back(Lines{dtr, rts, ns});
    }
    void formatFromUart(double b, uint8_t f) override {
        lastBaud = b;
        lastFormat = f;
    }
    double farBaud() const override { return baud; }

    std::string text() const {
        std::string s;
        for (const Byte& b : bytes)
            s += char(b.value);
        return s;
    }

    double baud = 0.0; // 0: always matches the UART
    std::vector<Byte> bytes;
    std::vector<Lines> lines;
    double lastBaud = 0.0;
    uint8_t lastFormat = 0;
};

} // namespace test
