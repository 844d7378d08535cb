#include "sim/rfc2217_server.h"
#include "sim/tcp_listener.h"
#include "sim/telnet_codes.h"
#include "sim/uart16550.h"
#include "sim/virtual_clock.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

using namespace telnet;

namespace {
constexpr char SERVER_SIGNATURE[] = "QRV simulated instrument COM1";
// Host bytes are read from the socket only while fewer than this many wait for the UART, so
// that a flooding client is held back by TCP instead of filling memory.
constexpr size_t MAX_PENDING_TO_UART = 65536;
// Bytes for the client that may wait while it does not read; more instrument data is dropped.
constexpr size_t MAX_PENDING_TO_CLIENT = 1 << 20;
// While the host and the instrument exchange, the endpoint is served this often (virtual time),
// so that an answer of the host reaches the instrument about as soon as it arrives; until this
// long after the last traffic either way.
constexpr uint64_t EXCHANGE_SERVICE_NS = 5 * NS_PER_US;
// New connections are looked for at most this often (an accept costs a few microseconds).
constexpr uint64_t ACCEPT_PERIOD_NS = 250 * NS_PER_US;
constexpr uint64_t EXCHANGE_LINGER_NS = 5 * NS_PER_MS;

bool Supported(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA || option == OPT_COM_PORT;
}

void AppendEscaped(std::string* out, uint8_t byte) {
    out->push_back(char(byte));
    if (byte == IAC) out->push_back(char(IAC));
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The kernel's receive time of the data a recvmsg returned (wall clock), on the steady clock;
// -1 when the message carries none.
int64_t ArrivalSteadyNs(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        const int64_t ageNs = (int64_t(wall.tv_sec) - stamp.tv_sec) * 1000000000 +
                              (int64_t(wall.tv_nsec) - stamp.tv_nsec);
        return SteadyNs() - std::max<int64_t>(0, ageNs);
    }
    return -1;
}
} // namespace

// Closes the descriptors directly and not through dropClient, so teardown does not touch the
// cable's lines.
Rfc2217Server::~Rfc2217Server() {
    if (clientFd_ >= 0) ::close(clientFd_);
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string Rfc2217Server::listen(const std::string& address, int port) {
    std::string error;
    const int fd = ListenTcp("host-link", "host link", address, port, 4, &port_, &error);
    if (fd < 0) return error;
    listenFd_ = fd;
    address_ = address;
    return "";
}

std::string Rfc2217Server::url() const {
    return "rfc2217://" + address_ + ":" + std::to_string(port_);
}

// Only the rate is kept; baudInForce reports it until the host sets a rate of its own.
void Rfc2217Server::formatFromUart(double baud, uint8_t) {
    instrumentBaud_ = baud;
}

// --- the socket -----------------------------------------------------------------------------

int Rfc2217Server::wakeDescriptor() const {
    return clientFd_ >= 0 && uart_.pendingToUart() < MAX_PENDING_TO_UART ? clientFd_ : -1;
}

void Rfc2217Server::poll() {
    uart_.sync(); // bytes that finished on the line by now go out with this poll
    acceptClients();
    if (clientFd_ >= 0) readClient();
    flush();
    if (clientFd_ >= 0 && uart_.clock().now() < exchangeUntil_)
        uart_.clock().serviceWithin(EXCHANGE_SERVICE_NS);
}

void Rfc2217Server::exchanging() {
    VirtualClock& clock = uart_.clock();
    exchangeUntil_ = clock.now() + EXCHANGE_LINGER_NS;
    clock.serviceWithin(EXCHANGE_SERVICE_NS);
}

void Rfc2217Server::acceptClients() {
    if (listenFd_ < 0) return;
    const uint64_t now = uart_.clock().now();
    if (now < nextAccept_ && now + ACCEPT_PERIOD_NS >= nextAccept_) return;
    nextAccept_ = now + ACCEPT_PERIOD_NS;
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Receive times, for the measurement of the link's timing.
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
        adoptClient(fd);
    }
}

void Rfc2217Server::adoptClient(int fd) {
    if (clientFd_ >= 0) {
        // One host at a time: a second connection never disturbs the first.
        ::close(fd);
        ++refused_;
        return;
    }
    clientFd_ = fd;
    startSession();
}

void Rfc2217Server::startSession() {
    parser_.reset();
    options_ = {};
    comPort_ = false;
    suspended_ = false;
    lineMask_ = 0;
    modemMask_ = 255;
    out_.clear();
    wire_.clear();
    // WantYes records that the server has already asked, so the client's agreeing DO or WILL is
    // taken as the answer and gets no reply. For COM-PORT only the client's side is requested.
    options_[OPT_BINARY] = OptionState{Option::WantYes, Option::WantYes};
    options_[OPT_SGA] = OptionState{Option::WantYes, Option::WantYes};
    options_[OPT_COM_PORT].remote = Option::WantYes;
    sendNegotiation(WILL, OPT_BINARY);
    sendNegotiation(DO, OPT_BINARY);
    sendNegotiation(WILL, OPT_SGA);
    sendNegotiation(DO, OPT_SGA);
    sendNegotiation(DO, OPT_COM_PORT);
    flush();
}

void Rfc2217Server::readClient() {
    uint8_t buffer[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    while (clientFd_ >= 0 && uart_.pendingToUart() < MAX_PENDING_TO_UART) {
        iovec data{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(clientFd_, &message, 0);
        if (n > 0) {
            exchanging();
            if (timing()->recording()) setHostInput(hostInput(ArrivalSteadyNs(message)));
            parser_.feed(buffer, size_t(n), *this); // the answers go out with the next flush
            setHostInput({});
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0 && errno == EINTR) continue;
        dropClient(); // closed by the host, or broken
        return;
    }
}

void Rfc2217Server::dropClient() {
    if (clientFd_ < 0) return;
    ::close(clientFd_);
    // Cleared before hostOutputsOff, so that a line change it causes finds no client in
    // hostInputsChanged and sends nothing.
    clientFd_ = -1;
    out_.clear();
    wire_.clear();
    parser_.reset();
    // The host closed its port: its RTS, DTR and break drop, so the instrument's CTS and RI fall.
    hostOutputsOff();
}

void Rfc2217Server::flush() {
    if (clientFd_ < 0) return;
    for (auto it = out_.begin(); it != out_.end();) {
        if (it->data && suspended_) {
            ++it;
            continue;
        }
        wire_ += it->bytes;
        it = out_.erase(it);
    }
    while (!wire_.empty()) {
        const ssize_t n = ::send(clientFd_, wire_.data(), wire_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            wire_.erase(0, size_t(n));
            exchanging();
            if (timing()->recording()) {
                sentWallNs_[sent_ % sentWallNs_.size()] = SteadyNs();
                ++sent_;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return; // the rest goes with a later poll
        } else {
            dropClient();
            return;
        }
    }
}

LinkTiming::HostInput Rfc2217Server::hostInput(int64_t arrivalNs) const {
    LinkTiming::HostInput input;
    input.arrivalWallNs = arrivalNs;
    if (arrivalNs < 0) return input;
    // The latest sending the host could have seen before its bytes left.
    for (size_t k = 0; k < sentWallNs_.size() && k < sent_; ++k) {
        const int64_t at = sentWallNs_[(sent_ - 1 - k) % sentWallNs_.size()];
        if (at <= arrivalNs) {
            input.promptWallNs = at;
            break;
        }
    }
    return input;
}

// --- instrument side --------------------------------------------------------------------------

void Rfc2217Server::byteToHost(uint8_t byte, bool, uint64_t) {
    if (clientFd_ < 0) return; // as at a closed port
    if (wire_.size() + out_.size() > MAX_PENDING_TO_CLIENT) return;
    if (out_.empty() || !out_.back().data) out_.push_back(Output{true, {}});
    AppendEscaped(&out_.back().bytes, byte);
    // The host has the bytes as soon as the instrument's transmitter has sent all it was
    // given (a burst goes out together).
    if (uart_.txFifoCount() == 0) flush();
}

uint8_t Rfc2217Server::modemLevels() const {
    return uint8_t((hostCts() ? MS_CTS : 0) | (hostDsr() ? MS_DSR : 0));
}

void Rfc2217Server::hostInputsChanged(bool ctsChanged, bool dsrChanged, uint64_t) {
    if (clientFd_ < 0 || !comPort_) return;
    const uint8_t delta =
        uint8_t((ctsChanged ? MS_DELTA_CTS : 0) | (dsrChanged ? MS_DELTA_DSR : 0));
    // Marks which lines changed, not their levels, so a falling CTS still passes the test when the
    // mask holds only MS_CTS; the report then shows that bit as 0.
    const uint8_t lines = uint8_t((ctsChanged ? MS_CTS : 0) | (dsrChanged ? MS_DSR : 0));
    if (((lines | delta) & modemMask_) == 0) return;
    // One report per change, queued behind the data sent before it and sent at once.
    answer(CP_NOTIFY_MODEMSTATE, uint8_t((modemLevels() | delta) & modemMask_));
    flush();
}

// --- Telnet -----------------------------------------------------------------------------------

void Rfc2217Server::onData(uint8_t byte) {
    hostSend(byte);
}

void Rfc2217Server::sendNegotiation(uint8_t verb, uint8_t option) {
    const char bytes[3] = {char(IAC), char(verb), char(option)};
    // The length is given explicitly because OPT_BINARY is 0 and would otherwise end the string
    // early.
    out_.push_back(Output{false, std::string(bytes, 3)});
}

// Answers only real changes of state, so that the two sides never loop.
void Rfc2217Server::onNegotiation(uint8_t verb, uint8_t option) {
    // The array has 256 entries, so any option byte is a valid index. An unsupported option never
    // leaves No and is refused each time it is requested.
    OptionState& state = options_[option];
    switch (verb) {
    case DO:
        if (!Supported(option)) {
            sendNegotiation(WONT, option);
        } else if (state.local != Option::Yes) {
            // From No the client is proposing, so it needs a reply; from WantYes it is replying to
            // the server's own offer.
            if (state.local == Option::No) sendNegotiation(WILL, option);
            state.local = Option::Yes;
            if (option == OPT_COM_PORT) comPortAgreed();
        }
        break;
    case DONT:
        // Refusal of an offer still at WantYes is recorded silently; only withdrawing an option in
        // force is acknowledged.
        if (state.local == Option::Yes) sendNegotiation(WONT, option);
        state.local = Option::No;
        break;
    case WILL:
        if (!Supported(option)) {
            sendNegotiation(DONT, option);
        } else if (state.remote != Option::Yes) {
            if (state.remote == Option::No) sendNegotiation(DO, option);
            state.remote = Option::Yes;
            if (option == OPT_COM_PORT) comPortAgreed();
        }
        break;
    case WONT:
        if (state.remote == Option::Yes) sendNegotiation(DONT, option);
        state.remote = Option::No;
        break;
    }
}

void Rfc2217Server::comPortAgreed() {
    // Agreement can arrive as DO, as WILL or as both; only the first one in a session sends the
    // report.
    if (comPort_) return;
    comPort_ = true;
    // The client learns the lines' levels at once, even when they are all low.
    answer(CP_NOTIFY_MODEMSTATE, uint8_t(modemLevels() & modemMask_));
}

void Rfc2217Server::onSubnegotiation(uint8_t option, const uint8_t* value, size_t n) {
    // The first byte is the command code, so an empty body is rejected before n - 1 could wrap
    // around.
    if (option != OPT_COM_PORT || n == 0) return;
    comPortCommand(value[0], value + 1, n - 1);
}

// The framing bytes stay single while the code and values are escaped: rate 65280 is 0, 0, 255, 0
// and travels as five bytes. Being marked as not data, an answer passes even while the client has
// suspended output.
void Rfc2217Server::answer(uint8_t code, const uint8_t* value, size_t n) {
    std::string bytes = {char(IAC), char(SB), char(OPT_COM_PORT)};
    AppendEscaped(&bytes, uint8_t(code + CP_SERVER_OFFSET));
    for (size_t i = 0; i < n; ++i)
        AppendEscaped(&bytes, value[i]);
    bytes += char(IAC);
    bytes += char(SE);
    out_.push_back(Output{false, std::move(bytes)});
}

// --- COM-PORT commands --------------------------------------------------------------------------

uint32_t Rfc2217Server::baudInForce() const {
    return baud_ ? baud_ : uint32_t(std::lround(instrumentBaud_));
}

void Rfc2217Server::comPortCommand(uint8_t code, const uint8_t* value, size_t n) {
    switch (code) {
    case CP_SIGNATURE:
        if (n == 0)
            answer(CP_SIGNATURE, reinterpret_cast<const uint8_t*>(SERVER_SIGNATURE),
                   sizeof SERVER_SIGNATURE - 1);
        else
            signature_.assign(reinterpret_cast<const char*>(value), n);
        return;
    case CP_SET_BAUDRATE: {
        // The rate is big-endian: 9600 arrives as 0, 0, 37, 128. Zero is a query and changes
        // nothing; the answer carries the rate in force in either case.
        if (n == 4) {
            const uint32_t rate = uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 |
                                  uint32_t(value[2]) << 8 | value[3];
            if (rate != 0) baud_ = rate;
        }
        const uint32_t rate = baudInForce();
        const uint8_t bytes[4] = {uint8_t(rate >> 24), uint8_t(rate >> 16), uint8_t(rate >> 8),
                                  uint8_t(rate)};
        answer(CP_SET_BAUDRATE, bytes, 4);
        return;
    }
    case CP_SET_DATASIZE:
        // Values out of range, including the query value 0, leave the setting alone, and the
        // answer tells the client what holds. Parity and stop size work the same way.
        if (n == 1 && value[0] >= 5 && value[0] <= 8) dataSize_ = value[0];
        answer(CP_SET_DATASIZE, dataSize_);
        return;
    case CP_SET_PARITY:
        if (n == 1 && value[0] >= 1 && value[0] <= 5) parity_ = value[0];
        answer(CP_SET_PARITY, parity_);
        return;
    case CP_SET_STOPSIZE:
        if (n == 1 && value[0] >= 1 && value[0] <= 3) stopSize_ = value[0];
        answer(CP_SET_STOPSIZE, stopSize_);
        return;
    case CP_SET_CONTROL:
        if (n == 1) setControl(value[0]);
        return;
    case CP_NOTIFY_LINESTATE:
        answer(CP_NOTIFY_LINESTATE, LS_TRANSMITTER_EMPTY);
        return;
    case CP_NOTIFY_MODEMSTATE: // a poll gets the full state whatever the mask
        answer(CP_NOTIFY_MODEMSTATE, modemLevels());
        return;
    case CP_FLOWCONTROL_SUSPEND:
        // Takes effect in flush, which skips data entries from now on; bytes already in wire_
        // still go. After a resume the held entries leave with the next flush.
        suspended_ = true;
        return;
    case CP_FLOWCONTROL_RESUME:
        suspended_ = false;
        return;
    case CP_SET_LINESTATE_MASK:
        if (n == 1) lineMask_ = value[0];
        answer(CP_SET_LINESTATE_MASK, lineMask_);
        return;
    case CP_SET_MODEMSTATE_MASK:
        if (n == 1) modemMask_ = value[0];
        answer(CP_SET_MODEMSTATE_MASK, modemMask_);
        return;
    case CP_PURGE_DATA:
        if (n != 1) return;
        // The purge runs before its answer is queued. An unknown value purges nothing but is still
        // echoed.
        purge(value[0]);
        answer(CP_PURGE_DATA, value[0]);
        return;
    default:
        return;
    }
}

void Rfc2217Server::setControl(uint8_t value) {
    // Holds what is really in force, which may differ from the request: asking for hardware flow
    // control is answered with none. Unknown values get no answer.
    uint8_t inForce;
    switch (value) {
    case CTL_FLOW_QUERY:
    case CTL_FLOW_NONE:
    case CTL_FLOW_XONXOFF:
    case CTL_FLOW_HARDWARE:
    case CTL_FLOW_DCD:
    case CTL_FLOW_DSR:
        // Automatic flow control would drive the lines the link's handshake toggles.
        inForce = CTL_FLOW_NONE;
        break;
    case CTL_INFLOW_QUERY:
    case CTL_INFLOW_NONE:
    case CTL_INFLOW_XONXOFF:
    case CTL_INFLOW_HARDWARE:
    case CTL_INFLOW_DTR:
        inForce = CTL_INFLOW_NONE;
        break;
    case CTL_BREAK_QUERY:
        inForce = hostBreak() ? CTL_BREAK_ON : CTL_BREAK_OFF;
        break;
    case CTL_DTR_QUERY:
        inForce = hostDtr() ? CTL_DTR_ON : CTL_DTR_OFF;
        break;
    case CTL_RTS_QUERY:
        inForce = hostRts() ? CTL_RTS_ON : CTL_RTS_OFF;
        break;
    case CTL_BREAK_ON:
    case CTL_BREAK_OFF:
        setHostBreak(value == CTL_BREAK_ON);
        inForce = value;
        break;
    case CTL_DTR_ON:
    case CTL_DTR_OFF:
        setHostDtr(value == CTL_DTR_ON);
        inForce = value;
        break;
    case CTL_RTS_ON:
    case CTL_RTS_OFF:
        setHostRts(value == CTL_RTS_ON);
        inForce = value;
        break;
    default:
        return;
    }
    answer(CP_SET_CONTROL, inForce);
}

// Removes only data entries from out_, so pending answers survive. wire_ is left alone, since it
// mixes both kinds and may begin partway through an escaped pair or a command.
void Rfc2217Server::purge(uint8_t what) {
    if (what == PURGE_TO_CLIENT || what == PURGE_BOTH)
        for (auto it = out_.begin(); it != out_.end();)
            it = it->data ? out_.erase(it) : it + 1;
    if (what == PURGE_FROM_CLIENT || what == PURGE_BOTH) uart_.purgeToUart();
}

} // namespace sim
