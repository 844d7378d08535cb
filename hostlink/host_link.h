// The host link on COM1: one frame at a time in either cable mode, segmented messages, the
// host's baud-rate change, and the buffers that the command handlers share.
#pragma once

#include <cstdint>

constexpr int32_t FRAME_BUFFER_SIZE = 1000;
constexpr int32_t LONG_BUFFER_SIZE = 100000;
constexpr int32_t COMMAND_BUFFER_SIZE = 10000;
// The receivers keep 254 bytes after the length byte: kind, 251 data bytes and the checksums.
constexpr int32_t MAX_FRAME_DATA = 251;
constexpr int32_t MAX_SEGMENT_BYTES = 200;

struct HostLinkState {
    // Data of one frame sent or received by a command handler. Not kept across a nested
    // HostPoll: the nested handler uses it too.
    uint8_t FrameBuffer[FRAME_BUFFER_SIZE] = {};
    // Segmented messages (SendSegmented, ReceiveSegmented); not kept across a nested HostPoll.
    uint8_t LongBuffer[LONG_BUFFER_SIZE] = {};
    // The command HostPoll took in: letter, sub-command, parameters.
    uint8_t CommandBuffer[COMMAND_BUFFER_SIZE] = {};
    int32_t CommandLength = 0;
    // Bytes the last ReceiveSegmented put into LongBuffer.
    int32_t LongLength = 0;
    // The next two-wire receive looks once for a waiting byte (set by HostPoll).
    int32_t PollOnce = 0;
    // Repetitions of the current frame exchange so far (bounded by MAX_FRAME_REPEATS).
    int32_t ExchangeRepeats = 0;
};

extern HostLinkState HostLink;

// Frames n data bytes (n + 1 when kind is 1) and transfers them in the current cable mode.
// 1 when the host accepted the frame, 0 on a time-out or when n does not fit into a frame.
int32_t SendFrame(const uint8_t* data, int32_t n, int32_t kind);
// Takes one frame with correct checksums; copies its n data bytes (at most MAX_FRAME_DATA) to
// the buffer. 0 when nothing came or the exchange failed.
int32_t ReceiveFrame(uint8_t* buffer, int32_t* n, int32_t* kind);
// Sends the first n bytes of LongBuffer in segments of up to 200 bytes.
void SendSegmented(int32_t n);
// Receives a segmented message into LongBuffer from offset 0; its length goes to LongLength.
void ReceiveSegmented();
// The baud-rate change the host signals on the handshake lines (six-wire cable).
void ReceiveBaudRateChange();
// Takes a new host baud rate: stores it in BAUDRATE.DAT and reprograms COM1 at once. A rate
// the port cannot be programmed to is refused (0) and the current one kept.
int32_t ChangeHostBaudRate(int32_t rate);
