/*
 * Connects the simulated UART to a real serial device. Format, line and break changes from the
 * UART are applied to the device as they come, whereas its bytes wait in out_. Each poll passes
 * the modem inputs and received bytes to the UART, then writes what is queued. A format reported
 * before open is remembered and applied there.
 */
#include "sim/tty_endpoint.h"
#include "sim/uart16550.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sim {

namespace {
constexpr size_t MAX_PENDING = 65536;
constexpr size_t MAX_PENDING_TO_UART = 65536;

struct SpeedEntry {
    double baud;
    speed_t speed;
};
constexpr SpeedEntry SPEEDS[] = {
    {50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}};
} // namespace

speed_t NearestTermiosSpeed(double baud) {
    const SpeedEntry* best = &SPEEDS[0];
    // Compares ratios, not differences: 14000 is 1.46 times 9600 but 19200 is 1.37 times 14000, so
    // 19200 wins although 9600 is closer in bits per second. The rate must be above zero.
    for (const SpeedEntry& e : SPEEDS)
        if (std::fabs(std::log(e.baud / baud)) < std::fabs(std::log(best->baud / baud))) best = &e;
    return best->speed;
}

void UartSettingsToTermios(double baud, uint8_t format, termios* t) {
    // Has to come first, because it sets eight bits and no parity itself.
    cfmakeraw(t);
    // With HUPCL cleared, closing the device does not drop DTR.
    t->c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | HUPCL);
#ifdef CMSPAR
    t->c_cflag &= ~tcflag_t(CMSPAR);
#endif
    static constexpr tcflag_t SIZES[4] = {CS5, CS6, CS7, CS8};
    t->c_cflag |= SIZES[format & uart::LCR_WORD_MASK] | CREAD | CLOCAL;
    if (format & uart::LCR_TWO_STOP) t->c_cflag |= CSTOPB;
    if (format & uart::LCR_PARITY) {
        t->c_cflag |= PARENB;
        // Under stick parity this flag selects mark and its absence space, so the even bit serves
        // both modes.
        if (!(format & uart::LCR_EVEN)) t->c_cflag |= PARODD;
#ifdef CMSPAR
        if (format & uart::LCR_STICK) t->c_cflag |= CMSPAR;
#endif
    }
    t->c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once, even when nothing has arrived.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    const speed_t speed = NearestTermiosSpeed(baud);
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
}

TtyEndpoint::~TtyEndpoint() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TtyEndpoint::open(const std::string& device) {
    device_ = device;
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return "host link tty " + device + ": " + std::strerror(errno);
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return "host link tty " + device + ": not a serial port";
    int lines = 0;
    // Some devices, such as pseudo-terminals, have no modem lines; the line code is then skipped.
    modemLines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
    // 9600 stands in until the UART has reported a rate.
    UartSettingsToTermios(baud_ > 0 ? baud_ : 9600, format_, &t);
    tcsetattr(fd_, TCSANOW, &t);
    return "";
}

void TtyEndpoint::formatFromUart(double baud, uint8_t format) {
    baud_ = baud;
    format_ = format;
    if (fd_ < 0) return;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return;
    UartSettingsToTermios(baud, format, &t);
    // Bytes already handed to the driver go out with the old settings before the new ones apply.
    tcsetattr(fd_, TCSADRAIN, &t);
}

void TtyEndpoint::linesFromUart(bool dtr, bool rts, uint64_t) {
    dtr_ = dtr;
    rts_ = rts;
    if (fd_ < 0 || !modemLines_) return;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return;
    // Changes two bits and keeps the other lines as read.
    lines = (lines & ~(TIOCM_DTR | TIOCM_RTS)) | (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    ioctl(fd_, TIOCMSET, &lines);
}

void TtyEndpoint::breakFromUart(bool on, uint64_t) {
    if (fd_ >= 0) ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

void TtyEndpoint::byteFromUart(uint8_t byte, bool, uint64_t) {
    // A full queue drops the new byte, so a stalled device cannot make it grow without end.
    if (out_.size() < MAX_PENDING) out_.push_back(char(byte));
}

void TtyEndpoint::readModemLines() {
    if (!modemLines_) return;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return;
    uart_.setModemInputs(lines & TIOCM_CTS, lines & TIOCM_DSR, lines & TIOCM_RNG,
                         lines & TIOCM_CAR);
}

void TtyEndpoint::poll() {
    if (fd_ < 0) return;
    uart_.sync();
    readModemLines();
    uint8_t buffer[1024];
    // At the limit, further input is left in the kernel's buffer for a later poll.
    while (uart_.pendingToUart() < MAX_PENDING_TO_UART) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        uart_.sendToUart(buffer, size_t(n));
    }
    writePending();
}

void TtyEndpoint::writePending() {
    while (!out_.empty()) {
        const ssize_t n = ::write(fd_, out_.data(), out_.size());
        if (n > 0) {
            // A write may take only part of the queue; the rest stays in order.
            out_.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The device accepts no more for now, or failed; the queue is kept for the next poll.
            return;
        }
    }
}

} // namespace sim
