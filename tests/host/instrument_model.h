// The instrument's end of the link as its protocol describes it, for the tests of the host's
// end: six-wire and two-wire frames, segmented messages and the baud-rate change on the lines.
// Time-outs are shorter than the instrument's five-second unit so that failing tests end soon.
#pragma once

#include "tests/host/virtual_cable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace hosttest {

using Bytes = std::vector<uint8_t>;

class InstrumentModel {
  public:
    explicit InstrumentModel(VirtualCable& cable) : cable_(cable), end_(cable) {}

    std::chrono::milliseconds T{2000}; // the link's time-out unit

    // Six-wire cable.
    // The host poll: waits up to `wait` for the host's request, then takes a frame (1) or the
    // baud-rate change on the lines (2); 0 when nothing came or the exchange failed.
    int pollSixWire(Bytes* data, std::chrono::milliseconds wait);
    int receiveFrameSixWire(Bytes* data);
    int sendFrameSixWire(const Bytes& data);
    uint32_t baudRateFromLines = 0;

    // Two-wire cable.
    int pollTwoWire(Bytes* data, std::chrono::milliseconds wait);
    int receiveFrameTwoWire(Bytes* data, bool pollOnce);
    int sendFrameTwoWire(const Bytes& data);
    std::vector<size_t> chunksReceived;   // sizes of the chunks of received frames
    std::vector<uint8_t> answersReceived; // the host's answers to sent chunks

    // Either cable: segments of up to 200 bytes.
    void sendSegmented(const Bytes& message, bool twoWire);
    Bytes receiveSegmented(bool twoWire);

    int refusedFrames = 0; // frames this side refused

  private:
    bool wait(const std::function<bool()>& condition, std::chrono::milliseconds t) {
        return end_.waitFor(condition, t);
    }
    void receiveBaudRateChange();

    VirtualCable& cable_;
    CableInstrumentEnd end_;
};

Bytes BuildTestFrame(const Bytes& data); // the frame as the instrument builds it

} // namespace hosttest
