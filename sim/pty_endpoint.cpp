/*
 * Carries bytes between a pseudo-terminal and the simulated UART. poll() reads host input from the
 * master side and passes it to hostSend(); bytes from the UART collect in out_ through
 * byteToHost() and are written at the end of a poll. While masterFd_ is -1 both loops are skipped,
 * so open() comes first.
 */
#include "sim/pty_endpoint.h"
#include "sim/uart16550.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
// Bytes for the host that may wait while nobody reads the terminal; more are dropped.
constexpr size_t MAX_PENDING = 65536;
constexpr size_t MAX_PENDING_TO_UART = 65536;
} // namespace

PtyEndpoint::~PtyEndpoint() {
    if (slaveFd_ >= 0) ::close(slaveFd_);
    if (masterFd_ >= 0) ::close(masterFd_);
}

std::string PtyEndpoint::open() {
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (masterFd_ < 0) return std::string("host link pty: ") + std::strerror(errno);
    char name[128];
    if (grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0 ||
        ptsname_r(masterFd_, name, sizeof name) != 0)
        return std::string("host link pty: ") + std::strerror(errno);
    path_ = name;
    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slaveFd_ < 0) return "host link pty " + path_ + ": " + std::strerror(errno);
    termios t{};
    if (tcgetattr(slaveFd_, &t) == 0) {
        // Raw mode turns off echo and newline translation. With echo on, bytes written to the
        // master would come back as if the host had sent them.
        cfmakeraw(&t);
        tcsetattr(slaveFd_, TCSANOW, &t);
    }
    return "";
}

void PtyEndpoint::poll() {
    uart_.sync();
    uint8_t buffer[1024];
    // Input beyond the limit stays in the terminal until a later poll. The test comes before the
    // read, so one more buffer may be added just below the limit.
    while (masterFd_ >= 0 && uart_.pendingToUart() < MAX_PENDING_TO_UART) {
        const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            hostSend(buffer[i]);
    }
    writePending();
}

void PtyEndpoint::byteToHost(uint8_t byte, bool, uint64_t) {
    if (out_.size() < MAX_PENDING) out_.push_back(char(byte));
}

void PtyEndpoint::writePending() {
    while (masterFd_ >= 0 && !out_.empty()) {
        const ssize_t n = ::write(masterFd_, out_.data(), out_.size());
        if (n > 0) {
            // After a partial write the unsent rest stays at the front, which keeps the byte
            // order.
            out_.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return; // full: the rest goes with a later poll
        }
    }
}

} // namespace sim
