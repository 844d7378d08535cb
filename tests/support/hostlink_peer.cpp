/*
 * Plays the host computer at the far end of the simulated UART: it sends queued command frames and
 * baud rate changes and takes the instrument's frames. Queuing just appends a job; the work
 * happens in step, which the UART drives through advanceTo. The UART's callbacks store received
 * bytes in incoming_ and line levels in dtr_ and rts_, and the current phase reacts to them. The
 * six-wire cable passes frames under a handshake on the lines, the two-wire cable in chunks
 * answered by a reply byte. On both, framesTaken_ must reach awaitFrames_ before the next job
 * starts.
 */
#include "tests/support/hostlink_peer.h"
#include <algorithm>

namespace test {

namespace {
constexpr size_t CHUNK = 14;
// On the two-wire cable MORE asks for the next chunk, DONE accepts the frame and BAD has it sent
// again from its first byte.
constexpr uint8_t MORE = 100, DONE = 150, BAD = 130;
} // namespace

// The length byte frame[0] says how many bytes are summed, itself included. Both sums wrap at 256,
// and s2 adds up the successive values of s1, so it also depends on the byte order. For 3, 0, 5 s1
// runs 3, 3, 8 and s2 runs 3, 6, 14. An empty frame gives 0 and 0.
void HostChecksums(const Bytes& frame, uint8_t* s1, uint8_t* s2) {
    *s1 = 0;
    *s2 = 0;
    const size_t length = frame.empty() ? 0 : frame[0];
    for (size_t i = 0; i < length && i < frame.size(); ++i) {
        *s1 = uint8_t(*s1 + frame[i]);
        *s2 = uint8_t(*s2 + *s1);
    }
}

// The length byte counts itself, the zero byte and the data, but not the two checksums: the data
// byte 5 becomes 3, 0, 5, 8, 14. As the length must fit one byte, data may have at most 253 bytes.
Bytes HostFrame(const Bytes& data) {
    Bytes frame;
    frame.push_back(uint8_t(data.size() + 2));
    frame.push_back(0);
    frame.insert(frame.end(), data.begin(), data.end());
    uint8_t s1, s2;
    HostChecksums(frame, &s1, &s2);
    frame.push_back(s1);
    frame.push_back(s2);
    return frame;
}

HostLinkPeer::HostLinkPeer(sim::World& world, Cable cable)
    : world_(world), uart_(world.uart(1)), cable_(cable) {
    uart_.attachFarEnd(this);
    // The levels are read here because linesFromUart has not reported any to this object yet.
    dtr_ = uart_.dtrPin();
    rts_ = uart_.rtsPin();
    uart_.setModemInputs(cable_ == Cable::TwoWire && dtr_, false, false, false);
}

HostLinkPeer::~HostLinkPeer() {
    // The UART must not keep a pointer to a destroyed peer, and it has to outlive the peer for
    // this call.
    uart_.attachFarEnd(nullptr);
}

void HostLinkPeer::sendAttempts(const std::vector<Bytes>& attempts) {
    Job job;
    job.attempts = attempts;
    jobs_.push_back(job);
}

void HostLinkPeer::sendCommand(const Bytes& data, int replies) {
    Job job;
    job.attempts = {HostFrame(data)};
    job.replies = replies;
    jobs_.push_back(job);
}

void HostLinkPeer::jobDone() {
    // The replies are counted from the frames taken so far: with 3 taken and 2 expected, the next
    // job waits for framesTaken_ to reach 5. The front job must be read before it is popped.
    awaitFrames_ = framesTaken_ + size_t(jobs_.front().replies);
    jobs_.pop_front();
}

void HostLinkPeer::sendBaudRateChange(uint32_t rate) {
    Job job;
    job.baudChange = true;
    job.rate = rate;
    jobs_.push_back(job);
}

// Replies still due after the last command do not count, so true does not mean they have arrived.
bool HostLinkPeer::idle() const {
    return jobs_.empty() && phase_ == Phase::Idle;
}

// Joins frames into messages. In each frame the first byte gives the number of payload bytes, and
// the byte after the payload is 0 when the message ends there: 2, 7, 8, 1 followed by 1, 9, 0
// yields 7, 8, 9. Frames too short for their count are skipped, and a message without its closing
// 0 is not returned.
std::vector<Bytes> HostLinkPeer::segmentedMessages() const {
    std::vector<Bytes> messages;
    Bytes current;
    for (const Bytes& f : frames) {
        if (f.size() < 2 || f[0] + 2u > f.size()) continue;
        current.insert(current.end(), f.begin() + 1, f.begin() + 1 + f[0]);
        if (f[f[0] + 1] == 0) {
            messages.push_back(current);
            current.clear();
        }
    }
    return messages;
}

void HostLinkPeer::byteFromUart(uint8_t byte, bool, uint64_t) {
    incoming_.push_back(byte);
}

void HostLinkPeer::linesFromUart(bool dtr, bool rts, uint64_t) {
    dtr_ = dtr;
    rts_ = rts;
    // The two-wire cable ties the instrument's DTR to its own CTS.
    if (cable_ == Cable::TwoWire) uart_.setCts(dtr);
}

// The test below mirrors the start conditions of Phase::Idle in stepSixWire; a new condition there
// must be added here too, or the step that should act on it is not reached.
void HostLinkPeer::advanceTo(uint64_t ns) {
    // The UART calls this on every access; most find a six-wire host idle with nothing to
    // start (what the idle step would find), which needs no step.
    if (phase_ == Phase::Idle && cable_ == Cable::SixWire && !(rts_ && !dtr_) &&
        (jobs_.empty() || rts_ || dtr_ || framesTaken_ < awaitFrames_))
        return;
    step(ns);
}

// Each refusal moves on to the next entry, and the last one is repeated once the list is used up.
// The list must therefore hold at least one frame.
const Bytes& HostLinkPeer::currentAttempt() const {
    const Job& job = jobs_.front();
    return job.attempts[std::min(attempt_, job.attempts.size() - 1)];
}

// The size must be exactly the length byte plus the two checksums, with s1 at index frame[0]. The
// minimum of 4 bytes also lets the callers cut two bytes off either end.
bool HostLinkPeer::frameIsGood(const Bytes& frame) const {
    if (frame.size() < 4 || frame[0] < 2 || frame.size() != frame[0] + 2u) return false;
    uint8_t s1, s2;
    HostChecksums(frame, &s1, &s2);
    return frame[frame[0]] == s1 && frame[frame[0] + 1] == s2;
}

void HostLinkPeer::step(uint64_t ns) {
    if (ns < startNs_ || ns < nextNs_) return;
    if (phase_ == Phase::Vanished) {
        // With comeBackAfterNs at 0 the host stays away for good.
        if (comeBackAfterNs == 0 || ns < vanishedAt_ + comeBackAfterNs) return;
        // A host that starts afresh waits until the instrument's lines are quiet.
        if (rts_ || dtr_) return;
        if (cable_ == Cable::SixWire) {
            uart_.setCts(false);
            uart_.setRi(false);
        }
        // Switches the cut off, so that the returned host sends whole frames.
        vanishAfterBytes = -1;
        phase_ = Phase::Idle;
        acted(ns);
        return;
    }
    if (cable_ == Cable::SixWire)
        stepSixWire(ns);
    else
        stepTwoWire(ns);
}

void HostLinkPeer::startSendingBytes(uint64_t ns) {
    const Bytes& bytes = currentAttempt();
    size_t n = bytes.size();
    // The limit applies to each attempt by itself. With a limit of 5 a 9-byte frame stops after 5
    // bytes and the host vanishes, while a frame of 5 bytes or fewer goes out normally.
    if (vanishAfterBytes >= 0) n = std::min(n, size_t(vanishAfterBytes));
    uart_.sendToUart(bytes.data(), n);
    if (n < bytes.size()) {
        vanished = true;
        vanishedAt_ = ns;
        // The job is dropped without jobDone, so no replies are awaited for it. The reference
        // bytes is invalid from here on.
        jobs_.pop_front();
        phase_ = Phase::Vanished;
        if (dropLinesOnVanish && cable_ == Cable::SixWire) {
            uart_.setCts(false);
            uart_.setRi(false);
        }
    }
}

void HostLinkPeer::stepSixWire(uint64_t ns) {
    switch (phase_) {
    case Phase::Idle:
        // The instrument's wish to send is tested first and goes before any queued job.
        if (rts_ && !dtr_) {
            // The instrument asks to send: the host is ready.
            uart_.setCts(true);
            phase_ = Phase::ReceiveWaitDsr;
            acted(ns);
        } else if (!jobs_.empty() && !rts_ && !dtr_ && framesTaken_ >= awaitFrames_) {
            if (jobs_.front().baudChange) {
                // RI before CTS: CTS alone would announce a command frame.
                uart_.setRi(true);
                phase_ = Phase::BaudRequest;
            } else {
                attempt_ = 0;
                uart_.setCts(true);
                phase_ = Phase::SendWaitReady;
            }
            acted(ns);
        }
        break;
    case Phase::SendWaitReady:
        if (rts_) {
            uart_.setCts(false);
            uart_.setRi(true);
            // The phase is set before the bytes go out, because startSendingBytes may change it to
            // Vanished and a later assignment would undo that.
            phase_ = Phase::SendBytes;
            startSendingBytes(ns);
            acted(ns);
        }
        break;
    case Phase::SendBytes:
        // RI stays up until the instrument has taken the last byte.
        if (uart_.pendingToUart() == 0 && uart_.rxFifoCount() == 0) {
            uart_.setRi(false);
            phase_ = Phase::SendWaitVerdict;
            acted(ns);
        }
        break;
    case Phase::SendWaitVerdict:
        // RTS means the frame was accepted and DTR that it was refused. RI acknowledges either one
        // until the instrument drops its line.
        if (rts_) {
            uart_.setRi(true);
            phase_ = Phase::SendWaitAcceptEnd;
            acted(ns);
        } else if (dtr_) {
            uart_.setRi(true);
            phase_ = Phase::SendWaitRefuseEnd;
            acted(ns);
        }
        break;
    case Phase::SendWaitAcceptEnd:
        if (!rts_) {
            uart_.setRi(false);
            ++commandsAccepted;
            jobDone();
            phase_ = Phase::Idle;
            acted(ns);
        }
        break;
    case Phase::SendWaitRefuseEnd:
        if (!dtr_) {
            uart_.setRi(false);
            ++commandsRefused;
            // The job stays at the front and the next attempt starts at once, with no limit on the
            // number of tries.
            ++attempt_;
            uart_.setCts(true);
            phase_ = Phase::SendWaitReady;
            acted(ns);
        }
        break;
    case Phase::ReceiveWaitDsr:
        if (dtr_) {
            uart_.setCts(false);
            // Bytes left over from earlier must not end up at the start of this frame.
            incoming_.clear();
            phase_ = Phase::ReceiveBytes;
            acted(ns);
        }
        break;
    case Phase::ReceiveBytes:
        // The fall of DTR ends the frame, whatever its length byte says.
        if (!dtr_) {
            Bytes frame(incoming_.begin(), incoming_.end());
            incoming_.clear();
            const bool good = frameIsGood(frame);
            // Without answers a damaged frame is kept whole and counts as taken, just like a good
            // one.
            if (!answerReplies) {
                frames.push_back(good ? Bytes(frame.begin() + 2, frame.end() - 2) : frame);
                ++framesTaken_;
                phase_ = Phase::Idle;
            } else if (good && refuseNextFrames == 0) {
                frames.emplace_back(frame.begin() + 2, frame.end() - 2);
                ++framesTaken_;
                rawFrames.push_back(frame);
                uart_.setCts(true);
                phase_ = Phase::ReceiveWaitAcceptEnd;
            } else {
                // A damaged frame is refused anyway and does not use up a requested refusal.
                // Refused frames are not added to framesTaken_, so a waiting job keeps waiting for
                // the repeat.
                if (good) --refuseNextFrames;
                refusedFrames.push_back(frame);
                uart_.setRi(true);
                phase_ = Phase::ReceiveWaitRefuseEnd;
            }
            acted(ns);
        }
        break;
    case Phase::ReceiveWaitAcceptEnd:
        if (dtr_) {
            uart_.setCts(false);
            phase_ = Phase::Idle;
            acted(ns);
        }
        break;
    case Phase::ReceiveWaitRefuseEnd:
        if (dtr_) {
            uart_.setRi(false);
            phase_ = Phase::Idle;
            acted(ns);
        }
        break;
    case Phase::BaudRequest:
        uart_.setCts(true);
        phase_ = Phase::BaudWaitDsr;
        acted(ns);
        break;
    case Phase::BaudWaitDsr:
        if (dtr_) {
            uart_.setCts(false);
            bit_ = 0;
            phase_ = Phase::BaudRaiseBit;
            acted(ns);
        }
        break;
    case Phase::BaudRaiseBit:
        // The rate goes over lowest bit first, with RI holding the bit before CTS announces it.
        // For 9600 bits 0 to 6 are 0 and bit 7 is the first 1.
        uart_.setRi(((jobs_.front().rate >> bit_) & 1) != 0);
        uart_.setCts(true);
        phase_ = Phase::BaudWaitAck;
        acted(ns);
        break;
    case Phase::BaudWaitAck:
        if (rts_) {
            uart_.setCts(false);
            phase_ = Phase::BaudWaitAckEnd;
            acted(ns);
        }
        break;
    case Phase::BaudWaitAckEnd:
        // One rise and fall of RTS acknowledges one bit, so the job ends after 32 of them.
        if (!rts_) {
            if (++bit_ < 32) {
                phase_ = Phase::BaudRaiseBit;
            } else {
                uart_.setRi(false);
                ++baudChangesDone;
                // A hostBaud of 0 stays 0; any other value changes once the whole rate has been
                // passed.
                if (hostBaud != 0.0) hostBaud = jobs_.front().rate;
                jobs_.pop_front();
                phase_ = Phase::Idle;
            }
            acted(ns);
        }
        break;
    default:
        break;
    }
}

// Sends the chunk at sendPosition_, which moves on when the instrument answers MORE. The vanishing
// limit counts from the start of the frame: with 20, the first 14 bytes go out whole and the
// second chunk stops after 6. Callers set the phase beforehand, since a cut changes it to
// Vanished.
void HostLinkPeer::sendTwoWireChunk() {
    const Bytes& bytes = currentAttempt();
    size_t n = std::min(CHUNK, bytes.size() - sendPosition_);
    if (vanishAfterBytes >= 0 && sendPosition_ + n > size_t(vanishAfterBytes)) {
        const size_t part =
            size_t(vanishAfterBytes) > sendPosition_ ? size_t(vanishAfterBytes) - sendPosition_ : 0;
        uart_.sendToUart(bytes.data() + sendPosition_, part);
        vanished = true;
        vanishedAt_ = world_.clock.now();
        jobs_.pop_front();
        phase_ = Phase::Vanished;
        return;
    }
    uart_.sendToUart(bytes.data() + sendPosition_, n);
    lastChunk_ = n;
}

void HostLinkPeer::finishTwoWireReceive() {
    receiving_.clear();
    chunkBytes_ = 0;
    phase_ = Phase::Idle;
}

void HostLinkPeer::stepTwoWire(uint64_t ns) {
    if (phase_ == Phase::Idle) {
        // Any received byte means that the instrument is sending, and this goes before a queued
        // job. The bytes are taken further down in the same step.
        if (!incoming_.empty()) {
            receiving_.clear();
            chunkBytes_ = 0;
            phase_ = Phase::TwoReceive;
        } else if (!jobs_.empty() && framesTaken_ < awaitFrames_) {
            return;
        } else if (!jobs_.empty() && !jobs_.front().baudChange) {
            attempt_ = 0;
            sendPosition_ = 0;
            phase_ = Phase::TwoSendWaitReply;
            sendTwoWireChunk();
            acted(ns);
            return;
        } else {
            if (!jobs_.empty()) jobs_.pop_front(); // no handshake lines on this cable
            return;
        }
    }
    if (phase_ == Phase::TwoSendWaitReply) {
        if (incoming_.empty()) return;
        const uint8_t reply = incoming_.front();
        incoming_.pop_front();
        chunkReplies.push_back(reply);
        const size_t size = currentAttempt().size();
        // A 20-byte frame goes as 14 bytes, MORE, 6 bytes, DONE. A MORE after the last chunk is
        // recorded but moves nothing.
        if (reply == MORE && sendPosition_ + lastChunk_ < size) {
            sendPosition_ += lastChunk_;
            sendTwoWireChunk();
        } else if (reply == DONE) {
            ++commandsAccepted;
            jobDone();
            phase_ = Phase::Idle;
        } else if (reply == BAD) {
            ++commandsRefused;
            ++attempt_;
            sendPosition_ = 0;
            sendTwoWireChunk();
        }
        acted(ns);
        return;
    }
    if (phase_ != Phase::TwoReceive) return;
    while (!incoming_.empty()) {
        receiving_.push_back(incoming_.front());
        incoming_.pop_front();
    }
    // After a refused frame the phase is still TwoReceive with nothing held; going back to Idle
    // lets a queued job start.
    if (receiving_.empty()) {
        phase_ = Phase::Idle;
        return;
    }
    const size_t total = size_t(receiving_[0]) + 2;
    // chunkBytes_ is the part already dealt with. A length byte of 20 gives a total of 22 and
    // boundaries at 14 and 22, hence chunks of 14 and 8 bytes.
    const size_t boundary = std::min(chunkBytes_ + CHUNK, total);
    if (receiving_.size() < boundary) return;
    const size_t chunk = boundary - chunkBytes_;
    chunkSizes.push_back(chunk);
    const bool last = boundary == total;
    if (!answerReplies) {
        chunkBytes_ = boundary;
        if (last) {
            // Here the frame keeps its header and checksums and is not checked, unlike an answered
            // one.
            frames.push_back(receiving_);
            ++framesTaken_;
            finishTwoWireReceive();
        }
        return;
    }
    uint8_t reply;
    // A scripted reply goes out whatever the frame holds and leaves refuseNextFrames as it is.
    if (!scriptedChunkReplies.empty()) {
        reply = scriptedChunkReplies.front();
        scriptedChunkReplies.pop_front();
    } else if (!last) {
        reply = MORE;
    } else {
        const bool good = frameIsGood(Bytes(receiving_.begin(), receiving_.begin() + long(total)));
        reply = good && refuseNextFrames == 0 ? DONE : BAD;
        // A good frame answered with BAD was refused on request, which uses up one request.
        if (good && reply == BAD) --refuseNextFrames;
    }
    uart_.sendToUart(reply);
    repliesSent.push_back(reply);
    acted(ns);
    if (last && reply == DONE) {
        frames.emplace_back(receiving_.begin() + 2, receiving_.begin() + long(total) - 2);
        ++framesTaken_;
        rawFrames.emplace_back(receiving_.begin(), receiving_.begin() + long(total));
        finishTwoWireReceive();
    } else if (last && (reply == MORE || reply == BAD)) {
        // The instrument sends the whole frame again.
        refusedFrames.emplace_back(receiving_.begin(), receiving_.begin() + long(total));
        receiving_.clear();
        chunkBytes_ = 0;
    } else if (reply == MORE || reply == DONE) {
        chunkBytes_ = boundary;
    } else {
        // Any other answer: the same chunk comes again.
        receiving_.resize(chunkBytes_);
    }
}

} // namespace test
