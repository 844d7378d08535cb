#include "host/six_wire_link.h"
#include "host/link_error.h"

#include <thread>

namespace qrvhost {

namespace {

// Worst-case time the instrument needs to put a frame of `bytes` bytes on the line.
std::chrono::milliseconds LineTime(size_t bytes, int baudRate) {
    const int rate = baudRate > 0 ? baudRate : 115200;
    return std::chrono::milliseconds(1 + int64_t(bytes) * 10 * 1000 / rate);
}

// How long a level is held where the instrument gives no acknowledgement that it saw it.
constexpr std::chrono::milliseconds LINE_HOLD{50};

} // namespace

void SixWireLink::waitLines(const std::function<bool(const ModemLines&)>& done,
                            SteadyClock::time_point deadline, const std::string& what) {
    while (!done(port_.lines())) {
        if (!port_.waitEvent(deadline) && !done(port_.lines()))
            throw LinkError("time-out: " + what);
    }
}

void SixWireLink::waitCts(bool level, std::chrono::milliseconds timeout, const std::string& what) {
    waitLines([level](const ModemLines& l) { return l.cts == level; }, after(timeout), what);
}

void SixWireLink::waitDsr(bool level, std::chrono::milliseconds timeout, const std::string& what) {
    waitLines([level](const ModemLines& l) { return l.dsr == level; }, after(timeout), what);
}

void SixWireLink::waitDsrChange(const ModemLines& since, std::chrono::milliseconds timeout,
                                const std::string& what) {
    const uint64_t seen = since.dsrChanges;
    waitLines([seen](const ModemLines& l) { return l.dsrChanges > seen; }, after(timeout), what);
}

void SixWireLink::releaseLines() {
    try {
        port_.setRts(false);
        port_.setDtr(false);
    } catch (const LinkError&) {
        // the port is gone; the original error tells more
    }
}

void SixWireLink::sendFrame(std::span<const uint8_t> data) {
    const Bytes frame = BuildFrame(data);
    try {
        // A send of the instrument that nobody took up ends within its own time-out.
        waitLines([](const ModemLines& l) { return !l.cts && !l.dsr; }, after(timeouts_.serve),
                  "the instrument's lines stay raised");
        for (int attempt = 0; attempt < timeouts_.attempts; ++attempt) {
            // Request: RTS alone (RTS with DTR would ask for a baud-rate change).
            port_.setDtr(false);
            port_.setRts(true);
            waitCts(true, timeouts_.serve, "the instrument did not take up the frame");
            // It is ready: drop RTS first, so that its byte acknowledgements stand, then DTR
            // frames the bytes.
            port_.setRts(false);
            port_.setDtr(true);
            waitCts(false, timeouts_.step, "the instrument did not start to receive");
            for (size_t i = 0; i < frame.size(); ++i) {
                port_.write(std::span<const uint8_t>(&frame[i], 1));
                // It raises its RTS after odd bytes and drops it after even ones.
                waitCts((i + 1) % 2 == 1, timeouts_.step + LineTime(1, port_.baudRate()),
                        "byte " + std::to_string(i) + " of the frame was not acknowledged");
            }
            const ModemLines end = port_.lines();
            port_.setDtr(false);
            // Verdict: it raises RTS (accepted) or DTR (refused). After an odd byte count its
            // RTS is still up and first falls, so the raise is the second change from here.
            const uint64_t acceptAt = end.ctsChanges + (end.cts ? 2 : 1);
            waitLines(
                [acceptAt](const ModemLines& l) {
                    return l.dsr || (l.cts && l.ctsChanges >= acceptAt);
                },
                after(timeouts_.step), "the instrument gave no verdict on the frame");
            if (port_.lines().dsr) {
                ++counts_.refusedByInstrument;
                port_.setDtr(true);
                waitDsr(false, timeouts_.step, "the instrument did not end its refusal");
                port_.setDtr(false);
                continue;
            }
            const ModemLines accepted = port_.lines();
            port_.setDtr(true);
            const uint64_t seen = accepted.ctsChanges;
            waitLines([seen](const ModemLines& l) { return l.ctsChanges > seen; },
                      after(timeouts_.step), "the instrument did not end the frame");
            port_.setDtr(false);
            return;
        }
    } catch (...) {
        releaseLines();
        throw;
    }
    releaseLines();
    throw LinkError("the instrument refused the frame " + std::to_string(timeouts_.attempts) +
                    " times");
}

Bytes SixWireLink::receiveFrame(std::chrono::milliseconds firstByte) {
    try {
        for (int attempt = 0; attempt < timeouts_.attempts; ++attempt) {
            // The instrument raises RTS when it has a frame; the host's RTS says ready.
            waitCts(true, attempt == 0 ? firstByte : timeouts_.step,
                    attempt == 0 ? "no reply from the instrument"
                                 : "the instrument did not send the frame again");
            port_.setRts(true);
            waitDsr(true, timeouts_.step, "the instrument did not start its frame");
            const ModemLines start = port_.lines();
            port_.setRts(false);

            // The bytes follow; the instrument drops DTR once its transmitter is empty.
            Bytes frame;
            const auto deadline =
                after(timeouts_.step + LineTime(MAX_FRAME_DATA + 4, port_.baudRate()));
            auto ended = [&](const ModemLines& l) { return l.dsrChanges > start.dsrChanges; };
            auto take = [&] {
                uint8_t buffer[512];
                while (size_t n = port_.read(buffer))
                    frame.insert(frame.end(), buffer, buffer + n);
            };
            for (take(); !ended(port_.lines()); take()) {
                if (!port_.waitEvent(deadline)) {
                    take();
                    break;
                }
            }
            // A local port may deliver the last bytes after the line report.
            const size_t expected = frame.empty() ? 0 : size_t(frame[0]) + 2;
            for (auto gap = after(timeouts_.byteGap); frame.size() < expected; take()) {
                if (!port_.waitEvent(gap)) {
                    take();
                    break;
                }
            }
            if (!ended(port_.lines()))
                waitDsrChange(start, timeouts_.step, "the instrument did not end its frame");

            const ModemLines verdict = port_.lines();
            if (auto data = ParseFrame(frame)) {
                port_.setRts(true);
                waitDsrChange(verdict, timeouts_.step, "the instrument did not see the acceptance");
                const ModemLines confirmed = port_.lines();
                port_.setRts(false);
                waitDsrChange(confirmed, timeouts_.step, "the instrument did not end the frame");
                return *data;
            }
            ++counts_.refusedByHost;
            port_.setDtr(true);
            waitDsrChange(verdict, timeouts_.step, "the instrument did not see the refusal");
            const ModemLines confirmed = port_.lines();
            port_.setDtr(false);
            waitDsrChange(confirmed, timeouts_.step, "the instrument did not end the refusal");
        }
    } catch (...) {
        releaseLines();
        throw;
    }
    releaseLines();
    throw LinkError("the instrument's frame arrived damaged " + std::to_string(timeouts_.attempts) +
                    " times");
}

void SixWireLink::changeBaudRateByLines(uint32_t rate) {
    try {
        waitLines([](const ModemLines& l) { return !l.cts && !l.dsr; }, after(timeouts_.serve),
                  "the instrument's lines stay raised");
        // DTR first: DTR alone is ignored by the instrument's poll, RTS alone would start a
        // frame.
        port_.setDtr(true);
        port_.setRts(true);
        waitDsr(true, timeouts_.serve, "the instrument did not take up the baud-rate change");
        port_.setRts(false);
        // The instrument gives no sign that it saw RTS fall before the first bit.
        std::this_thread::sleep_for(LINE_HOLD);
        for (int bit = 0; bit < 32; ++bit) {
            // The value is on DTR when RTS rises; the instrument answers each edge with its RTS.
            port_.setDtr((rate >> bit) & 1u);
            port_.setRts(true);
            waitCts(true, timeouts_.step, "bit " + std::to_string(bit) + " was not taken");
            port_.setRts(false);
            waitCts(false, timeouts_.step, "bit " + std::to_string(bit) + " was not ended");
        }
        port_.setDtr(false);
    } catch (...) {
        releaseLines();
        throw;
    }
    port_.setBaudRate(int(rate));
}

} // namespace qrvhost
