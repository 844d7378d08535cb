#include "host/two_wire_link.h"
#include "host/link_error.h"

#include <algorithm>
#include <string>

namespace qrvhost {

std::optional<uint8_t> TwoWireLink::readByte(SteadyClock::time_point deadline) {
    for (;;) {
        uint8_t byte = 0;
        if (port_.read(std::span<uint8_t>(&byte, 1)) == 1) return byte;
        if (!port_.waitEvent(deadline)) {
            if (port_.read(std::span<uint8_t>(&byte, 1)) == 1) return byte;
            return std::nullopt;
        }
    }
}

void TwoWireLink::sendFrame(std::span<const uint8_t> data) {
    const Bytes frame = BuildFrame(data);
    for (int attempt = 0; attempt < timeouts_.attempts; ++attempt) {
        port_.discardInput();
        size_t position = 0;
        bool damaged = false;
        while (position < frame.size() && !damaged) {
            const size_t chunk = std::min(TWO_WIRE_CHUNK, frame.size() - position);
            const auto bytes = std::span<const uint8_t>(frame).subspan(position, chunk);
            port_.write(bytes);
            // The first chunk waits in the instrument's receive FIFO until its next poll. It is
            // not offered again: a second copy could reach the instrument as a second command.
            const auto answer =
                readByte(after(position == 0 && attempt == 0 ? timeouts_.serve : timeouts_.step));
            if (!answer)
                throw LinkError(position == 0 ? "the instrument did not take up the frame"
                                              : "the instrument stopped answering inside a frame");
            const bool last = position + chunk == frame.size();
            if (!last) {
                // Before the last chunk the instrument answers nothing but 100; another value is
                // a 100 damaged on the line.
                position += chunk;
            } else if (*answer == ANSWER_COMPLETE && last) {
                return;
            } else if (*answer == ANSWER_DAMAGED && last) {
                ++counts_.refusedByInstrument;
                damaged = true;
            } else {
                // 150 or 130 damaged: whether the frame was taken cannot be told, and sending
                // it again could run the command twice.
                throw LinkError("the instrument's answer to the frame was damaged (" +
                                std::to_string(*answer) +
                                "); the command may or may not have "
                                "been taken");
            }
        }
    }
    throw LinkError("the instrument refused the frame " + std::to_string(timeouts_.attempts) +
                    " times");
}

namespace {

// The frame's length once its length byte is in; a whole chunk until then.
size_t ExpectedLength(const Bytes& frame) {
    return frame.empty() ? TWO_WIRE_CHUNK : std::max<size_t>(frame[0], 2) + 2;
}

} // namespace

Bytes TwoWireLink::receiveFrame(std::chrono::milliseconds firstByte) {
    Bytes frame;
    int repeats = 0;
    auto answer = [this](uint8_t value) { port_.write(std::span<const uint8_t>(&value, 1)); };
    for (;;) {
        const size_t start = frame.size();
        auto deadline = after(start == 0 && repeats == 0 ? firstByte : timeouts_.step);
        bool broken = false;
        while (frame.size() < std::min(start + TWO_WIRE_CHUNK, ExpectedLength(frame))) {
            const auto byte = readByte(deadline);
            if (!byte) {
                broken = true;
                break;
            }
            frame.push_back(*byte);
            deadline = after(timeouts_.byteGap);
        }
        if (broken && frame.size() == start) {
            if (start == 0 && repeats == 0) throw LinkError("no reply from the instrument");
            throw LinkError("the instrument stopped sending inside a frame");
        }
        if (broken || frame.size() == ExpectedLength(frame)) {
            std::optional<Bytes> data;
            if (!broken) data = ParseFrame(frame);
            if (data) {
                answer(ANSWER_COMPLETE);
                return *data;
            }
            ++counts_.refusedByHost;
            if (++repeats >= timeouts_.attempts)
                throw LinkError("the instrument's frame arrived damaged " +
                                std::to_string(repeats) + " times");
            if (broken) {
                // Any answer but 100 and 150 makes the instrument send the same chunk again.
                frame.resize(start);
                answer(ANSWER_DAMAGED);
            } else {
                // A 100 to the last chunk makes it send the whole frame again.
                frame.clear();
                answer(ANSWER_MORE);
            }
            continue;
        }
        answer(ANSWER_MORE);
    }
}

} // namespace qrvhost
