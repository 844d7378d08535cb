// Frames on the two-wire cable: data lines only. Bytes travel in chunks of at most 14 (the
// transmit FIFO holds 16); the receiver answers each chunk with one byte: 100 more expected,
// 150 frame complete and correct, 130 frame complete with a wrong checksum.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "hostlink/frame_format.h"
#include "hostlink/host_link.h"
#include "hostlink/link_frames.h"
#include "hostlink/link_waits.h"
#include "hostlink/serial_port.h"
#include <cstring>

namespace {

constexpr uint8_t REPLY_MORE = 100;
constexpr uint8_t REPLY_DONE = 150;
constexpr uint8_t REPLY_BAD_CHECKSUM = 130;
constexpr int32_t CHUNK = 14;

} // namespace

int32_t SendFrameTwoWire(const uint8_t* frame, int32_t length) {
    bool firstChunk = true;
    for (;;) {
        ResetFifos();
        int32_t position = 0;
        int32_t remaining = length;
        uint8_t reply = 0;
        while (remaining > 0) {
            const int32_t chunk = remaining < CHUNK ? remaining : CHUNK;
            for (int32_t i = 0; i < chunk; ++i)
                PutByte(frame[position + i]);
            if (!WaitForByte(&reply, firstChunk ? LinkSteps(1) : LinkSteps(5))) {
                ResetFifos();
                ShowText(1, 18, COLOR_LIGHT_RED, "Send1");
                return 0;
            }
            firstChunk = false;
            if (reply == REPLY_MORE || reply == REPLY_DONE) {
                position += chunk;
                remaining -= chunk;
            } else if (reply == REPLY_BAD_CHECKSUM && remaining == chunk) {
                // The host has the whole frame and found it bad: it waits for all of it again.
                break;
            } else if (!MayRepeatExchange()) {
                ResetFifos();
                return 0;
            }
        }
        if (remaining == 0 && reply == REPLY_DONE) return 1;
        if (!MayRepeatExchange()) {
            ResetFifos();
            return 0;
        }
    }
}

int32_t ReceiveFrameTwoWire(uint8_t* buffer, int32_t* n, int32_t* kind) {
    uint8_t kept[RECEIVE_KEEP + 1];
    bool firstAttempt = true;
    for (;;) {
        int32_t steps = firstAttempt ? LinkSteps(1) : LinkSteps(10);
        if (HostLink.PollOnce) {
            steps = 1;
            HostLink.PollOnce = 0;
        }
        uint8_t length;
        if (!WaitForByte(&length, steps)) return 0;
        firstAttempt = false;
        const int32_t count = length - 2;
        uint8_t s1 = length;
        uint8_t s2 = length;
        int32_t position = 0;
        int32_t remaining = length + 1;
        bool firstChunk = true;
        while (remaining > 0) {
            int32_t chunk = firstChunk ? CHUNK - 1 : CHUNK;
            if (remaining < chunk) chunk = remaining;
            firstChunk = false;
            for (int32_t i = 0; i < chunk; ++i, ++position) {
                uint8_t byte;
                if (!WaitForByte(&byte, LinkSteps(4))) {
                    ResetFifos();
                    ShowText(40, 18, COLOR_LIGHT_RED, "Read2");
                    return 0;
                }
                if (position <= RECEIVE_KEEP) kept[position] = byte;
                if (position <= count) AddToChecksums(byte, &s1, &s2);
            }
            ResetFifos();
            remaining -= chunk;
            if (remaining > 0) {
                PutByteWait(REPLY_MORE);
                continue;
            }
            // A length the receiver cannot hold with its checksums is answered as a bad frame.
            const bool good = length >= 2 && length <= MAX_FRAME_LENGTH_BYTE &&
                              kept[count + 1] == s1 && kept[count + 2] == s2;
            if (good) {
                *kind = kept[0];
                *n = count;
                std::memcpy(buffer, kept + 1, static_cast<size_t>(count));
            }
            PutByteWait(good ? REPLY_DONE : REPLY_BAD_CHECKSUM);
            if (good) return 1;
        }
        if (!MayRepeatExchange()) return 0;
    }
}
