/*
 * Drives a serial port of the local machine through termios and modem-line ioctls. waitEvent is
 * the engine: it polls the descriptor, moves arriving bytes into received_ through takeInput, and
 * refreshes lines_ through sampleLines. read only empties received_, so a caller must wait before
 * it can read. Where the device has no modem lines, the line functions do nothing; system failures
 * in the I/O calls are thrown as LinkError.
 */
#include "host/local_serial.h"
#include "host/link_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qrvhost {

namespace {

// Rates of the instrument's table that termios names; 2000 and 7200 have no constant.
speed_t SpeedConstant(int rate) {
    switch (rate) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 150:
        return B150;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        // B0 serves as the mark for a rate without a constant; setBaudRate turns it into an error.
        return B0;
    }
}

std::string SystemError(const std::string& what) {
    // Reads errno, so it must run before another call can overwrite it.
    return what + ": " + std::strerror(errno);
}

// The poll interval for line changes: a driver reports them only when asked.
constexpr int LINE_POLL_MS = 1;

} // namespace

LocalSerialPort::LocalSerialPort(const std::string& path, int baudRate) : path_(path) {
    // O_NONBLOCK keeps open from waiting for a carrier and lets takeInput read until nothing is
    // left. O_NOCTTY keeps the port from becoming the controlling terminal.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw LinkError(SystemError("cannot open " + path));
    try {
        termios tio{};
        if (tcgetattr(fd_, &tio) != 0) throw LinkError(SystemError(path + " is no serial port"));
        cfmakeraw(&tio);
        // CLOCAL ignores the carrier line and CREAD enables the receiver.
        tio.c_cflag |= CLOCAL | CREAD;
        // CRTSCTS must be off, or the driver would work RTS itself and interfere with setLine.
        tio.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (tcsetattr(fd_, TCSANOW, &tio) != 0) throw LinkError(SystemError("tcsetattr " + path));
        setBaudRate(baudRate);
        int bits = 0;
        if (ioctl(fd_, TIOCMGET, &bits) != 0) {
            // Devices such as pseudo-terminals have no modem lines. The port still carries bytes,
            // and setLine and sampleLines return early.
            modemLines_ = false;
            interruptCounts_ = false;
        } else {
            setLine(TIOCM_RTS, false);
            setLine(TIOCM_DTR, false);
        }
        serial_icounter_struct counts{};
        // Not every driver counts line interrupts; without the counts, sampleLines compares
        // successive levels instead.
        if (interruptCounts_ && ioctl(fd_, TIOCGICOUNT, &counts) != 0) interruptCounts_ = false;
        if (interruptCounts_) {
            // The driver's counters do not start at zero for this port object, so changes are
            // counted from the values found here.
            ctsBase_ = uint64_t(counts.cts);
            dsrBase_ = uint64_t(counts.dsr);
        }
        sampleLines();
        tcflush(fd_, TCIFLUSH);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the descriptor has to be
        // closed here.
        close(fd_);
        throw;
    }
}

LocalSerialPort::~LocalSerialPort() {
    if (fd_ >= 0) close(fd_);
}

void LocalSerialPort::setBaudRate(int rate) {
    const speed_t speed = SpeedConstant(rate);
    // 2000 and 7200 baud pass IsSupportedBaudRate but are refused here.
    if (speed == B0)
        throw LinkError("the local serial driver has no setting for " + std::to_string(rate) +
                        " baud");
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) throw LinkError(SystemError("tcgetattr " + path_));
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // TCSADRAIN lets output already queued leave at the old rate before the new one applies.
    if (tcsetattr(fd_, TCSADRAIN, &tio) != 0) throw LinkError(SystemError("tcsetattr " + path_));
    baudRate_ = rate;
}

void LocalSerialPort::setLine(int bit, bool on) {
    if (!modemLines_) return;
    // TIOCMBIS and TIOCMBIC change only the given bit, so RTS and DTR can be set independently.
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0)
        throw LinkError(SystemError("cannot set the modem lines of " + path_));
}

void LocalSerialPort::write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            // The driver may take only part of the data; the next round goes on from there.
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The output queue is full or a signal came in: wait up to 100 ms for room, then try
            // again.
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            throw LinkError(SystemError("write to " + path_));
        }
    }
}

size_t LocalSerialPort::read(std::span<uint8_t> out) {
    // Does not touch the device: the result is 0 when waitEvent has not collected anything.
    const size_t n = std::min(out.size(), received_.size());
    std::copy_n(received_.begin(), n, out.begin());
    received_.erase(received_.begin(), received_.begin() + long(n));
    return n;
}

void LocalSerialPort::discardInput() {
    // Input can wait in the kernel's queue and in received_, so both are emptied.
    tcflush(fd_, TCIFLUSH);
    received_.clear();
}

bool LocalSerialPort::sampleLines() {
    if (!modemLines_) return false;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) throw LinkError(SystemError("TIOCMGET " + path_));
    const ModemLines before = lines_;
    const bool cts = (bits & TIOCM_CTS) != 0, dsr = (bits & TIOCM_DSR) != 0;
    serial_icounter_struct counts{};
    if (interruptCounts_ && ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
        // The driver's counts show pulses that begin and end between two samples. With a base of 7
        // and a count of 9, two changes are reported although the level looks the same.
        lines_.ctsChanges = uint64_t(counts.cts) - ctsBase_;
        lines_.dsrChanges = uint64_t(counts.dsr) - dsrBase_;
    } else {
        // Without driver counts only a level that differs from the last sample is noticed, at most
        // one change for each call.
        if (cts != lines_.cts) ++lines_.ctsChanges;
        if (dsr != lines_.dsr) ++lines_.dsrChanges;
    }
    lines_.cts = cts;
    lines_.dsr = dsr;
    // The counts are compared too, because a short pulse leaves the levels as they were.
    return before.cts != lines_.cts || before.dsr != lines_.dsr ||
           before.ctsChanges != lines_.ctsChanges || before.dsrChanges != lines_.dsrChanges;
}

bool LocalSerialPort::takeInput() {
    bool any = false;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            received_.insert(received_.end(), buffer, buffer + n);
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A pseudo-terminal whose other end is closed reports EIO; that ends the link.
        if (n < 0 && errno != EAGAIN) throw LinkError(SystemError("read from " + path_));
        // Reached when the queue is empty, either with EAGAIN or with a read of 0 bytes.
        return any;
    }
}

bool LocalSerialPort::waitEvent(SteadyClock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        const int slice = int(std::clamp<long>(left.count(), 0, LINE_POLL_MS));
        pollfd p{fd_, POLLIN, 0};
        // With modem lines the wait is cut into slices of 1 ms, as poll does not wake for a line
        // change; without them it can sleep through to the deadline.
        const int rc = poll(&p, 1, modemLines_ ? slice : int(std::max<long>(left.count(), 0)));
        if (rc < 0 && errno != EINTR) throw LinkError(SystemError("poll " + path_));
        bool any = false;
        if (rc > 0) {
            if (p.revents & POLLIN) any = takeInput();
            // A hung-up device still delivers what it holds; then it is gone.
            if (!any && (p.revents & (POLLHUP | POLLERR)))
                throw LinkError(path_ + " was closed at its other end");
        }
        if (sampleLines()) any = true;
        if (any) return true;
        // Tested only after a poll and a sample, so a deadline already past still collects what is
        // waiting.
        if (SteadyClock::now() >= deadline) return false;
    }
}

} // namespace qrvhost
