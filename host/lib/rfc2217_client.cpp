/*
 * Drives a remote serial port over TCP, with Telnet carrying the data and RFC 2217 COM-PORT
 * commands setting the line. The constructor connects, negotiates the options and programs the
 * line before the object can be used. From then on input is taken from the socket inside
 * waitEvent, which feeds parser_; its callbacks update the option states, answers_ and lines_. A
 * command that needs confirmation notes the answer counter, sends, and lets awaitAnswers run
 * waitEvent until the counter has moved. No locks are taken, so the state relies on calls not
 * overlapping.
 */
#include "host/rfc2217_client.h"
#include "host/link_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qrvhost {

using namespace telnet;
using namespace comport;

namespace {

// The server closed the connection. While opening, that is a server still busy with the
// previous client (it serves one at a time and closes any other connection at once).
class ConnectionClosed : public LinkError {
  public:
    using LinkError::LinkError;
};

// Options this side agrees to perform itself. COM-PORT is listed here and not in WantRemote
// because the client is the side that offers it with WILL.
bool WantLocal(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA || option == OPT_COM_PORT;
}
bool WantRemote(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA;
}

int MillisecondsUntil(SteadyClock::time_point deadline) {
    const auto left = deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return 0;
    // Rounded up, so that 0.3 ms left becomes a poll of 1 ms rather than a string of polls with
    // time-out 0 until the deadline.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

int ConnectTo(const std::string& host, int port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw LinkError("cannot resolve " + host + ": " + gai_strerror(rc));
    std::string failure = "no address for " + host;
    int fd = -1;
    // One deadline covers all addresses, so a silent first address can use up the time of the
    // following ones. Name resolution is already over and does not count.
    const auto deadline = SteadyClock::now() + timeout;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            failure = SystemError("socket");
            continue;
        }
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = poll(&p, 1, MillisecondsUntil(deadline));
            int error = 0;
            socklen_t len = sizeof error;
            // A socket becomes writable when the connect has failed as well as when it has
            // succeeded; SO_ERROR tells which.
            if (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                rc = 0;
            else {
                // SystemError below reads errno, so the outcome is put there: ETIMEDOUT when poll
                // ran out, otherwise the socket's own error.
                errno = rc == 0 ? ETIMEDOUT : error;
                rc = -1;
            }
        }
        if (rc < 0) {
            // The text must be built before close, which may change errno. If no address works,
            // the last failure is the one reported.
            failure = SystemError("cannot connect to " + host + ":" + service);
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) throw LinkError(failure);
    // Every line change is a small write that the instrument answers with another; without
    // this the second of two writes in a row waits for the peer's delayed acknowledgement.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

Rfc2217Client::Rfc2217Client(const std::string& host, int port, int baudRate, Options options)
    : options_(options) {
    const auto deadline = SteadyClock::now() + options.connectTimeout;
    for (;;) {
        // Stands outside the try block: a refused or timed-out connect goes straight to the
        // caller, while a connection that is accepted and then closed is tried again until the
        // deadline.
        fd_ = ConnectTo(host, port, options.connectTimeout);
        try {
            negotiate();
            programLine(baudRate);
            return;
        } catch (const ConnectionClosed&) {
            close(fd_);
            fd_ = -1;
            if (SteadyClock::now() >= deadline)
                throw LinkError("the serial server at " + host + ":" + std::to_string(port) +
                                " keeps closing the connection (busy with another client?)");
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the socket
            // has to be closed here.
            close(fd_);
            fd_ = -1;
            throw;
        }
        // The previous client's disconnect is still being handled: try again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Whatever the failed attempt left behind must go. An old localOn_ for COM-PORT, for
        // example, would make negotiate return before the new server has agreed to anything.
        parser_ = TelnetParser();
        received_.clear();
        lines_ = ModemLines();
        modemStateSeen_ = false;
        localOn_ = remoteOn_ = localAsked_ = remoteAsked_ = {};
        answers_ = {};
    }
}

Rfc2217Client::~Rfc2217Client() {
    if (fd_ >= 0) close(fd_);
}

void Rfc2217Client::negotiate() {
    std::vector<uint8_t> offer;
    for (uint8_t option : {OPT_BINARY, OPT_SGA, OPT_COM_PORT}) {
        const auto will = NegotiationBytes(WILL, option);
        offer.insert(offer.end(), will.begin(), will.end());
        // Marks the option as asked for, so that onNegotiation takes the server's DO as the answer
        // and does not send a second WILL.
        localAsked_[option] = true;
    }
    for (uint8_t option : {OPT_BINARY, OPT_SGA}) {
        const auto doIt = NegotiationBytes(DO, option);
        offer.insert(offer.end(), doIt.begin(), doIt.end());
        remoteAsked_[option] = true;
    }
    sendRaw(offer);
    const auto deadline = SteadyClock::now() + options_.connectTimeout;
    // COM-PORT is the one option waited for; answers to the others are handled whenever they
    // arrive. A refusal does not end the loop early, it runs to the deadline.
    while (!localOn_[OPT_COM_PORT]) {
        if (!waitEvent(deadline))
            throw LinkError("the server did not agree to the COM-PORT option");
    }
}

void Rfc2217Client::programLine(int baudRate) {
    struct Request {
        uint8_t code;
        uint8_t value;
    };
    const Request requests[] = {{SET_DATASIZE, 8},
                                {SET_PARITY, 1}, // none
                                {SET_STOPSIZE, 1},
                                {SET_CONTROL, CONTROL_NO_FLOW},
                                {SET_CONTROL, CONTROL_DTR_OFF},
                                {SET_CONTROL, CONTROL_RTS_OFF},
                                {PURGE_DATA, 3}}; // both directions
    std::array<uint64_t, 256> before{};
    std::array<uint64_t, 256> owed{};
    for (const Request& r : requests) {
        // The requests go out together and are awaited afterwards, which saves a round trip for
        // each. The counter is noted at the first request of a code: SET_CONTROL is sent three
        // times, so from a count of 0 its answers are awaited up to 3.
        if (owed[r.code]++ == 0) before[r.code] = answers_[SERVER_OFFSET + r.code].count;
        sendComPort(r.code, std::span<const uint8_t>(&r.value, 1));
    }
    for (const Request& r : requests)
        if (owed[r.code]) {
            awaitAnswers(r.code, before[r.code], owed[r.code]);
            // Clearing the debt makes the later entries with the same code skip the wait.
            owed[r.code] = 0;
        }
    setBaudRate(baudRate);
    if (!modemStateSeen_) {
        // The server reports the lines when the option is agreed; ask once if it has not.
        const uint64_t asked = answers_[SERVER_OFFSET + NOTIFY_MODEMSTATE].count;
        sendComPort(NOTIFY_MODEMSTATE, {});
        awaitAnswers(NOTIFY_MODEMSTATE, asked, 1);
    }
    // Drops bytes that came in during the set-up, so that the first read does not return them.
    received_.clear();
}

void Rfc2217Client::sendRaw(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    // One deadline for the whole buffer, however many partial sends it takes; it is looked at when
    // the socket accepts no more.
    const auto deadline = SteadyClock::now() + options_.answerTimeout;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, MillisecondsUntil(deadline)) == 0)
                throw LinkError("the server takes no data");
            continue;
        }
        // Reported as ConnectionClosed because the constructor retries on that type; the other
        // errors end the attempt for good.
        if (errno == EPIPE || errno == ECONNRESET)
            throw ConnectionClosed(SystemError("connection to the serial server lost"));
        throw LinkError(SystemError("connection to the serial server lost"));
    }
}

void Rfc2217Client::sendComPort(uint8_t code, std::span<const uint8_t> value) {
    std::vector<uint8_t> body = {code};
    body.insert(body.end(), value.begin(), value.end());
    sendRaw(SubnegotiationBytes(OPT_COM_PORT, body));
}

void Rfc2217Client::awaitAnswers(uint8_t code, uint64_t since, uint64_t count) {
    const auto deadline = SteadyClock::now() + options_.answerTimeout;
    // Counts from the caller's earlier reading, so answers that came before the request do not
    // satisfy the wait. The reading must therefore be taken before sending.
    while (answers_[SERVER_OFFSET + code].count < since + count) {
        if (!waitEvent(deadline))
            throw LinkError("the serial server did not answer COM-PORT command " +
                            std::to_string(code));
    }
}

void Rfc2217Client::write(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() + 8);
    AppendEscaped(out, bytes);
    sendRaw(out);
}

// Hands out what has already been received and does not touch the socket: with nothing buffered it
// returns 0 at once, and waitEvent has to run for more to arrive.
size_t Rfc2217Client::read(std::span<uint8_t> out) {
    const size_t n = std::min(out.size(), received_.size());
    std::copy_n(received_.begin(), n, out.begin());
    received_.erase(received_.begin(), received_.begin() + long(n));
    return n;
}

// Returns true once some input has been parsed and false at the deadline. The input may be
// anything, even part of a command, so callers test their own condition again after each return.
// Data already waiting is still taken when the deadline has passed, since poll then runs with
// time-out 0.
bool Rfc2217Client::waitEvent(SteadyClock::time_point deadline) {
    // Polling recv for a short while avoids the sleep and wake-up of poll when the answer is
    // quick; the spin never outlasts the deadline.
    if (options_.spin.count() > 0 &&
        takeInput(std::min(deadline, SteadyClock::now() + options_.spin)))
        return true;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int rc = poll(&p, 1, MillisecondsUntil(deadline));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) throw LinkError(SystemError("poll"));
        if (rc == 0) return false;
        uint8_t buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            parser_.feed(std::span<const uint8_t>(buffer, size_t(n)), *this);
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n == 0) throw ConnectionClosed("the serial server closed the connection");
        if (errno == ECONNRESET) throw ConnectionClosed(SystemError("connection reset"));
        throw LinkError(SystemError("connection to the serial server lost"));
    }
}

bool Rfc2217Client::takeInput(SteadyClock::time_point until) {
    uint8_t buffer[4096];
    do {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            parser_.feed(std::span<const uint8_t>(buffer, size_t(n)), *this);
            return true;
        }
        if (n == 0) throw ConnectionClosed("the serial server closed the connection");
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    } while (SteadyClock::now() < until);
    return false;
}

// Returns once the command is sent, without awaiting the server's answer. That answer still raises
// the SET_CONTROL counter later, which a new wait on this code would have to allow for.
void Rfc2217Client::setRts(bool on) {
    const uint8_t value[1] = {on ? CONTROL_RTS_ON : CONTROL_RTS_OFF};
    sendComPort(SET_CONTROL, value);
}

void Rfc2217Client::setDtr(bool on) {
    const uint8_t value[1] = {on ? CONTROL_DTR_ON : CONTROL_DTR_OFF};
    sendComPort(SET_CONTROL, value);
}

void Rfc2217Client::setBaudRate(int rate) {
    const uint32_t r = uint32_t(rate);
    // Network byte order, highest byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00.
    const uint8_t value[4] = {uint8_t(r >> 24), uint8_t(r >> 16), uint8_t(r >> 8), uint8_t(r)};
    const uint64_t before = answers_[SERVER_OFFSET + SET_BAUDRATE].count;
    sendComPort(SET_BAUDRATE, value);
    awaitAnswers(SET_BAUDRATE, before, 1);
    const std::vector<uint8_t>& answer = answers_[SERVER_OFFSET + SET_BAUDRATE].value;
    uint32_t inForce = 0;
    for (size_t i = 0; i < answer.size() && i < 4; ++i)
        inForce = inForce << 8 | answer[i];
    // The server answers with the rate in force, which may differ from the one asked for.
    // baudRate_ changes after a match, so it keeps the old value when this throws.
    if (answer.size() != 4 || inForce != r)
        throw LinkError("the serial server keeps " + std::to_string(inForce) + " baud instead of " +
                        std::to_string(rate));
    baudRate_ = rate;
}

// Replies are sent for a change of state or a refusal, not for a confirmation; otherwise both ends
// could answer each other without end. After our own WILL, the server's DO switches the option on
// silently, and a repeated DO finds it on and does nothing. A DO that comes unasked for a wanted
// option is answered with WILL.
void Rfc2217Client::onNegotiation(uint8_t verb, uint8_t option) {
    switch (verb) {
    case DO:
        if (!WantLocal(option)) {
            sendRaw(NegotiationBytes(WONT, option));
        } else if (!localOn_[option]) {
            localOn_[option] = true;
            if (!localAsked_[option]) sendRaw(NegotiationBytes(WILL, option));
            localAsked_[option] = false;
        }
        break;
    case DONT:
        if (localOn_[option]) {
            localOn_[option] = false;
            sendRaw(NegotiationBytes(WONT, option));
        }
        localAsked_[option] = false;
        break;
    case WILL:
        if (!WantRemote(option)) {
            sendRaw(NegotiationBytes(DONT, option));
        } else if (!remoteOn_[option]) {
            remoteOn_[option] = true;
            if (!remoteAsked_[option]) sendRaw(NegotiationBytes(DO, option));
            remoteAsked_[option] = false;
        }
        break;
    case WONT:
        if (remoteOn_[option]) {
            remoteOn_[option] = false;
            sendRaw(NegotiationBytes(DONT, option));
        }
        remoteAsked_[option] = false;
        break;
    default:
        break;
    }
}

void Rfc2217Client::onSubnegotiation(std::span<const uint8_t> body) {
    if (body.size() < 2 || body[0] != OPT_COM_PORT) return;
    const uint8_t code = body[1];
    Answer& answer = answers_[code];
    answer.value.assign(body.begin() + 2, body.end());
    // Counted even when the value is the same as before, since awaitAnswers watches the count and
    // not the value.
    ++answer.count;
    if (code == SERVER_OFFSET + NOTIFY_MODEMSTATE && body.size() >= 3) takeModemState(body[2]);
}

void Rfc2217Client::takeModemState(uint8_t state) {
    // One report per change: a report whose level equals the one we hold but carries the
    // line's delta bit stands for a pulse (two changes).
    auto take = [state](bool& level, uint64_t& changes, uint8_t levelBit, uint8_t deltaBit) {
        const bool now = (state & levelBit) != 0;
        if (now != level)
            ++changes;
        else if (state & deltaBit)
            changes += 2;
        level = now;
    };
    // The first report sets the levels to start from and counts no change, whatever its delta bits
    // say.
    if (!modemStateSeen_) {
        lines_.cts = (state & MODEM_CTS) != 0;
        lines_.dsr = (state & MODEM_DSR) != 0;
        modemStateSeen_ = true;
        return;
    }
    // Example: with CTS held low, a report of CTS high adds 1, and a report of CTS low with its
    // delta bit adds 2. An odd count thus means a level opposite to the first one reported.
    take(lines_.cts, lines_.ctsChanges, MODEM_CTS, MODEM_DELTA_CTS);
    take(lines_.dsr, lines_.dsrChanges, MODEM_DSR, MODEM_DELTA_DSR);
}

} // namespace qrvhost
