/*
 * Plays the instrument's end of the cable, with frames carried either by six-wire handshakes or by
 * two-wire answer bytes. The polls wait for a first sign from the host and hand over to the frame
 * receivers, and the segmented methods build longer messages from single frames. The frame methods
 * give 1 for an accepted frame and 0 when a wait runs out; a refused frame is tried again inside
 * them. The order of line changes is the protocol itself: each side waits for the other's line
 * before it moves its own.
 */
#include "tests/host/instrument_model.h"

#include <algorithm>

namespace hosttest {

// The length byte counts itself, the kind byte 0 and the data, but not the checksums. The single
// byte 1 becomes 3, 0, 1, 4, 10: S1 is 3 + 0 + 1, and S2 adds the running sums 3, 3 and 4.
Bytes BuildTestFrame(const Bytes& data) {
    Bytes frame = {uint8_t(data.size() + 2), 0};
    frame.insert(frame.end(), data.begin(), data.end());
    uint8_t s1 = 0, s2 = 0;
    for (uint8_t b : frame) {
        s1 = uint8_t(s1 + b);
        s2 = uint8_t(s2 + s1);
    }
    frame.push_back(s1);
    frame.push_back(s2);
    return frame;
}

int InstrumentModel::pollSixWire(Bytes* data, std::chrono::milliseconds t) {
    // The poll reads CTS and RI together; RI alone means nothing.
    if (!wait([&] { return cable_.hostRts; }, t)) return 0;
    // The host's RTS alone announces a frame; together with DTR it announces a baud rate. The
    // result is 2 even if the bits stop coming, and `baudRateFromLines` then keeps its earlier
    // value.
    if (cable_.hostDtr) {
        receiveBaudRateChange();
        return 2;
    }
    end_.setRts(false);
    end_.setDtr(false);
    return receiveFrameSixWire(data);
}

// The host's RTS is seen here as CTS and its DTR as RI. After the opening handshake the bytes
// count as one frame for as long as RI stays up. `data` is written only when the frame is good.
int InstrumentModel::receiveFrameSixWire(Bytes* data) {
    auto cts = [&] { return cable_.hostRts; };
    auto ri = [&] { return cable_.hostDtr; };
    for (;;) {
        end_.resetFifos();
        if (!wait(cts, T)) return 0;
        end_.setRts(true);
        if (!wait(ri, T)) {
            end_.setRts(false);
            return 0;
        }
        end_.setRts(false);
        size_t count = 0, length = 0;
        uint8_t s1 = 0, s2 = 0;
        Bytes stored;
        bool toggle = false;
        // One budget covers all pauses of a frame together, so a host that trickles its bytes
        // cannot stretch the frame without end.
        auto budget = T;
        while (end_.ri()) {
            uint8_t b = 0;
            if (end_.getByte(&b)) {
                // The first byte starts both sums and is not stored, so `stored` begins with the
                // kind byte. For length 4, six bytes come in all and five are stored: kind, two
                // data bytes, S1 and S2.
                if (count == 0) {
                    length = b;
                    s1 = s2 = b;
                } else {
                    // Bytes beyond the longest frame are still counted and acknowledged but no
                    // longer stored. The count then makes the frame fail the test at the end.
                    if (count < 255) stored.push_back(b);
                    if (count < length) {
                        s1 = uint8_t(s1 + b);
                        s2 = uint8_t(s2 + s1);
                    }
                }
                ++count;
                // RTS changes with each byte, up for the first and down for the second, so the
                // host can tell one acknowledgement from the next.
                toggle = !toggle;
                end_.setRts(toggle); // the acknowledgement of each byte
            } else {
                const auto start = std::chrono::steady_clock::now();
                // The wait also ends when the host drops DTR, which is how the frame ends without
                // a further byte.
                wait([&] { return end_.dataWaiting() || !cable_.hostDtr; }, budget);
                budget -= std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                if (budget <= std::chrono::milliseconds(0)) {
                    end_.setRts(false);
                    return 0;
                }
            }
            if (end_.cts()) end_.setRts(false);
        }
        end_.setRts(false);
        // The length and count tests come first and guard the indexes: with length 4, S1 is
        // stored[3] and S2 is stored[4].
        const bool good = length >= 2 && count == length + 2 && stored.size() == length + 1 &&
                          stored[length - 1] == s1 && stored[length] == s2;
        if (good) {
            // Acceptance is a pulse on RTS, held until the host answers with DTR. Waiting for DTR
            // to fall again leaves the lines at rest for the next frame.
            end_.setRts(true);
            if (!wait(ri, T)) {
                end_.setRts(false);
                return 0;
            }
            end_.setRts(false);
            if (!wait([&] { return !cable_.hostDtr; }, T)) return 0;
            data->assign(stored.begin() + 1, stored.begin() + long(length) - 1);
            return 1;
        }
        ++refusedFrames;
        // Refusal is the same pulse on DTR instead of RTS. The outer loop then takes the repeated
        // frame from the opening handshake on.
        end_.setDtr(true);
        if (!wait(ri, T)) {
            end_.setDtr(false);
            return 0;
        }
        end_.setDtr(false);
        if (!wait([&] { return !cable_.hostDtr; }, T)) return 0;
    }
}

// Mirrors the six-wire receiver: RTS asks, the host's RTS agrees, and DTR stays up while the bytes
// go out. The frame is repeated as long as the host refuses it; only a time-out ends this with 0.
int InstrumentModel::sendFrameSixWire(const Bytes& data) {
    const Bytes frame = BuildTestFrame(data);
    for (;;) {
        end_.resetFifos();
        end_.setRts(true);
        if (!wait([&] { return cable_.hostRts; }, T)) {
            end_.setRts(false);
            return 0;
        }
        end_.setDtr(true);
        if (!wait([&] { return !cable_.hostRts; }, T)) {
            end_.setDtr(false);
            return 0;
        }
        end_.setRts(false);
        for (uint8_t b : frame)
            end_.putByte(b);
        // DTR falls only after the last byte, because its fall marks the end of the frame.
        end_.setDtr(false);
        if (!wait([&] { return cable_.hostRts || cable_.hostDtr; }, T / 2)) return 0;
        // The host's RTS means accepted, its DTR alone refused. Either answer is confirmed with
        // DTR and must be withdrawn before the method goes on.
        if (end_.cts()) {
            end_.setDtr(true);
            if (!wait([&] { return !cable_.hostRts; }, T)) {
                end_.setDtr(false);
                return 0;
            }
            end_.setDtr(false);
            return 1;
        }
        end_.setDtr(true);
        if (!wait([&] { return !cable_.hostDtr; }, T)) {
            end_.setDtr(false);
            return 0;
        }
        end_.setDtr(false);
    }
}

// Takes a 32-bit number over the lines, lowest bit first. The host's RTS marks each bit, its DTR
// gives the value, and RTS from here acknowledges it. For 9600 the bits 7, 8, 10 and 13 are set:
// 128 + 256 + 1024 + 8192.
void InstrumentModel::receiveBaudRateChange() {
    uint32_t weight = 1, value = 0;
    end_.setDtr(true);
    if (!wait([&] { return !cable_.hostRts; }, T)) {
        end_.setDtr(false);
        return;
    }
    for (int bit = 0; bit < 32; ++bit) {
        if (!wait([&] { return cable_.hostRts; }, T)) {
            end_.setDtr(false);
            return;
        }
        // DTR stays up from the answer to the request until the first bit arrives.
        if (bit == 0) end_.setDtr(false);
        if (end_.ri()) value += weight;
        weight <<= 1;
        end_.setRts(true);
        if (!wait([&] { return !cable_.hostRts; }, T)) {
            end_.setRts(false);
            return;
        }
        end_.setRts(false);
    }
    // Reached only after all 32 bits, so a broken transfer never leaves a partial rate.
    baudRateFromLines = value;
}

int InstrumentModel::pollTwoWire(Bytes* data, std::chrono::milliseconds t) {
    // The host poll looks once; the model sleeps until there is something to see.
    if (!wait([&] { return end_.dataWaiting(); }, t)) return 0;
    return receiveFrameTwoWire(data, true);
}

// With `pollOnce` the first length byte must already be waiting, as pollTwoWire() ensures.
// Otherwise it may take up to T, and after a refusal a tenth of T for the repeated frame.
int InstrumentModel::receiveFrameTwoWire(Bytes* data, bool pollOnce) {
    bool first = true;
    auto byteWithin = [&](std::chrono::milliseconds t, uint8_t* b) {
        return wait([&] { return end_.dataWaiting(); }, t) && end_.getByte(b);
    };
    for (;;) {
        uint8_t length = 0;
        if (pollOnce) {
            pollOnce = false;
            if (!end_.getByte(&length)) return 0;
        } else if (!byteWithin(first ? T : T / 10, &length)) {
            return 0;
        }
        first = false;
        const size_t n = size_t(length) - 2;
        uint8_t s1 = length, s2 = length, c1 = 0, c2 = 0;
        Bytes stored;
        // What follows the length byte is the kind, the data and two checksums, which is length +
        // 1 bytes.
        size_t position = 0, remaining = size_t(length) + 1;
        bool firstChunk = true;
        for (;;) {
            // The length byte belongs to the first chunk, so 13 more bytes make up the 14 that
            // later chunks carry. A frame of 24 bytes comes as 14 and 10, and these totals are
            // recorded.
            size_t chunk = remaining;
            if (firstChunk && remaining >= 13)
                chunk = 13;
            else if (!firstChunk && remaining >= 14)
                chunk = 14;
            chunksReceived.push_back(chunk + (firstChunk ? 1 : 0));
            for (size_t k = 0; k < chunk; ++k, ++position) {
                uint8_t b = 0;
                if (!byteWithin(T / 4, &b)) return 0; // "Read2"
                // Position 0 is the kind byte: it enters the sums but is not stored. Positions 1
                // to n are data, n + 1 is S1 and the one after it S2.
                if (position <= n) {
                    if (position >= 1) stored.push_back(b);
                    s1 = uint8_t(s1 + b);
                    s2 = uint8_t(s2 + s1);
                } else if (position == n + 1) {
                    c1 = b;
                } else {
                    c2 = b;
                }
            }
            firstChunk = false;
            // The FIFOs are cleared before the answer goes out. Afterwards the host may send at
            // once, and clearing would lose its bytes.
            end_.resetFifos();
            remaining -= chunk;
            if (remaining > 0) {
                // The answer 100 asks for the next chunk. After the last chunk, 150 accepts the
                // frame and 130 refuses it, which leads back to waiting for a new length byte.
                end_.putByte(100);
                continue;
            }
            if (s1 == c1 && s2 == c2) {
                end_.putByte(150);
                *data = stored;
                return 1;
            }
            ++refusedFrames;
            end_.putByte(130);
            break;
        }
    }
}

int InstrumentModel::sendFrameTwoWire(const Bytes& data) {
    const Bytes frame = BuildTestFrame(data);
    bool veryFirst = true;
    for (;;) {
        end_.resetFifos();
        size_t position = 0, remaining = frame.size();
        uint8_t last = 0;
        while (remaining > 0) {
            const size_t chunk = std::min<size_t>(remaining, 14);
            for (size_t k = 0; k < chunk; ++k)
                end_.putByte(frame[position + k]);
            uint8_t reply = 0;
            // The first answer of the whole call may take T, each later one only a fifth of it.
            const bool answered = wait([&] { return end_.dataWaiting(); }, veryFirst ? T : T / 5) &&
                                  end_.getByte(&reply);
            veryFirst = false;
            if (!answered) {
                end_.resetFifos(); // "Send1"
                return 0;
            }
            answersReceived.push_back(reply);
            // Only these two answers move on to the next chunk.
            if (reply == 100 || reply == 150) {
                position += chunk;
                remaining -= chunk;
            }
            last = reply;
        }
        // The frame is done only if its last chunk was answered with 150. An answer of 100 there
        // sends the whole frame again.
        if (last == 150) return 1;
    }
}

// An empty message sends nothing.
void InstrumentModel::sendSegmented(const Bytes& message, bool twoWire) {
    for (size_t offset = 0; offset < message.size();) {
        const size_t c = std::min<size_t>(200, message.size() - offset);
        Bytes segment = {uint8_t(c)};
        segment.insert(segment.end(), message.begin() + long(offset),
                       message.begin() + long(offset + c));
        offset += c;
        // The offset has already moved past this segment, so a message of exactly 200 bytes gets
        // the flag 0 at once.
        segment.push_back(offset < message.size() ? 1 : 0);
        if (twoWire)
            sendFrameTwoWire(segment);
        else
            sendFrameSixWire(segment);
    }
}

// Joins segments until one lacks the continuation flag 1. A time-out or an empty frame also ends
// it, and what was gathered so far is returned, so the caller must judge whether it is complete.
Bytes InstrumentModel::receiveSegmented(bool twoWire) {
    Bytes message, frame;
    for (;;) {
        const int ok = twoWire ? receiveFrameTwoWire(&frame, false) : receiveFrameSixWire(&frame);
        if (!ok || frame.empty()) return message;
        const size_t c = frame[0];
        // The count is limited to the bytes that follow it, so a count that is too large cannot
        // read past the frame.
        message.insert(message.end(), frame.begin() + 1,
                       frame.begin() + 1 + long(std::min(c, frame.size() - 1)));
        // In the frame 2, 7, 8, 1 the flag is at index 3 and more follows. A frame too short to
        // hold its flag counts as the last.
        if (frame.size() < c + 2 || frame[c + 1] != 1) return message;
    }
}

} // namespace hosttest
