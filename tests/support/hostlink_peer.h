// A scripted host at the far end of COM1's cable, for tests of the instrument's host link. It
// plays the host's half of each handshake as the link protocol describes it: command frames to
// the instrument, the instrument's frames back, and the baud-rate change on the handshake lines.
// It runs inside the instrument's port accesses (the UART calls it), reacting after a short
// latency of virtual time.
#pragma once

#include "sim/serial_far_end.h"
#include "sim/world.h"
#include <cstdint>
#include <deque>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

enum class Cable { SixWire, TwoWire };

// The host's own reading of the frame: L = data + 2, kind 0, data, S1, S2.
Bytes HostFrame(const Bytes& data);
// Checksums over a frame's bytes 0..L-1 as the host computes them.
void HostChecksums(const Bytes& frame, uint8_t* s1, uint8_t* s2);

class HostLinkPeer : public sim::SerialFarEnd {
  public:
    HostLinkPeer(sim::World& world, Cable cable);
    ~HostLinkPeer() override;
    HostLinkPeer(const HostLinkPeer&) = delete;
    HostLinkPeer& operator=(const HostLinkPeer&) = delete;

    // Sends a command: the frame of `data`, repeated as often as the instrument refuses it.
    void sendData(const Bytes& data) { sendAttempts({HostFrame(data)}); }
    // Sends a command and, as a host must, waits for its reply frames before the next job.
    void sendCommand(const Bytes& data, int replies);
    // Sends the given frame bytes as they stand; after each refusal the next attempt, the last
    // one again when they run out.
    void sendAttempts(const std::vector<Bytes>& attempts);
    // Six-wire: the host's baud-rate change through the handshake lines.
    void sendBaudRateChange(uint32_t rate);
    // Nothing is started before this virtual time.
    void startAt(uint64_t ns) { startNs_ = ns; }

    // What the host makes of the instrument's frames.
    int refuseNextFrames = 0;  // refuse (six-wire RI / two-wire 130) this many good frames
    bool answerReplies = true; // false: the host takes the instrument's bytes but never answers
    // Two-wire: replies to use for the instrument's chunks in place of the regular ones, in
    // order (then the regular ones again).
    std::deque<uint8_t> scriptedChunkReplies;
    // The host stops in the middle of its next frame after this many bytes (-1: never); with
    // dropLinesOnVanish it also lets its handshake lines fall (the cable is pulled).
    int vanishAfterBytes = -1;
    bool dropLinesOnVanish = false;
    // A vanished host comes back (lines low, next job) after this long; 0 never.
    uint64_t comeBackAfterNs = 0;
    // Latency of the host's reactions.
    uint64_t latencyNs = 20000;
    // The host's own port rate; 0 follows the instrument.
    double hostBaud = 0.0;

    // Results.
    std::vector<Bytes> frames;         // data of the instrument's frames the host accepted
    std::vector<Bytes> rawFrames;      // the same frames as they came, length byte to S2
    std::vector<Bytes> refusedFrames;  // whole frames the host refused (bad or by request)
    std::vector<size_t> chunkSizes;    // two-wire: sizes of the instrument's chunks
    std::vector<uint8_t> chunkReplies; // two-wire: the instrument's replies to the host's chunks
    std::vector<uint8_t> repliesSent;  // two-wire: the host's replies to the instrument's chunks
    int commandsAccepted = 0;          // host frames the instrument accepted
    int commandsRefused = 0;           // host frames the instrument refused
    int baudChangesDone = 0;
    bool vanished = false;
    bool idle() const;

    // The instrument's messages reassembled from segments: each entry one message.
    std::vector<Bytes> segmentedMessages() const;

    // sim::SerialFarEnd
    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override;
    void linesFromUart(bool dtr, bool rts, uint64_t ns) override;
    double farBaud() const override { return hostBaud; }
    void advanceTo(uint64_t ns) override;

  private:
    enum class Phase {
        Idle,
        // host -> instrument, six-wire
        SendWaitReady,
        SendBytes,
        SendWaitVerdict,
        SendWaitAcceptEnd,
        SendWaitRefuseEnd,
        // instrument -> host, six-wire
        ReceiveWaitDsr,
        ReceiveBytes,
        ReceiveWaitAcceptEnd,
        ReceiveWaitRefuseEnd,
        // baud-rate change
        BaudRequest,
        BaudWaitDsr,
        BaudRaiseBit,
        BaudWaitAck,
        BaudWaitAckEnd,
        // two-wire
        TwoSendWaitReply,
        TwoReceive,
        Vanished,
    };
    struct Job {
        bool baudChange = false;
        uint32_t rate = 0;
        std::vector<Bytes> attempts;
        int replies = 0;
    };

    void step(uint64_t ns);
    void stepSixWire(uint64_t ns);
    void stepTwoWire(uint64_t ns);
    void acted(uint64_t ns) { nextNs_ = ns + latencyNs; }
    const Bytes& currentAttempt() const;
    bool frameIsGood(const Bytes& frame) const;
    void startSendingBytes(uint64_t ns);
    void sendTwoWireChunk();
    void finishTwoWireReceive();

    sim::World& world_;
    sim::Uart16550& uart_;
    Cable cable_;
    std::deque<Job> jobs_;
    Phase phase_ = Phase::Idle;
    uint64_t nextNs_ = 0;
    uint64_t startNs_ = 0;
    bool dtr_ = false, rts_ = false; // the instrument's lines
    std::deque<uint8_t> incoming_;   // bytes from the instrument not yet taken
    size_t attempt_ = 0;
    size_t sendPosition_ = 0;
    int bit_ = 0;
    Bytes receiving_;
    size_t chunkBytes_ = 0;
    size_t lastChunk_ = 0;
    uint64_t vanishedAt_ = 0;
    // Frames taken from the instrument (tests may clear `frames`); no new job until
    // framesTaken_ reaches awaitFrames_.
    size_t framesTaken_ = 0;
    size_t awaitFrames_ = 0;
    void jobDone();
};

} // namespace test
