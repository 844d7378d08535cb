/*
 * Serves one client on a thread of its own: it opens the Telnet negotiation, then feeds received
 * bytes to a parser whose callbacks record them and answer COM-PORT requests. The test and the
 * server thread share the records, the client socket and the stop flag under `mutex`. The
 * callbacks run with that lock held and therefore reply through sendLocked(), while send() takes
 * the lock itself. New input signals `changed_`, which wakes waitFor().
 */
#include "tests/host/fake_comport_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace hosttest {

using namespace qrvhost::telnet;

FakeComPortServer::FakeComPortServer(int busyConnections) : busyConnections_(busyConnections) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port was left at 0, so the system picks a free one, and getsockname() below learns
    // which. Tests running side by side do not collide.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listenFd_, 1) != 0)
        throw std::runtime_error("fake server cannot listen");
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, when the socket listens and the port is known. A client may connect
    // as soon as the constructor returns.
    thread_ = std::thread([this] { run(); });
}

FakeComPortServer::~FakeComPortServer() {
    {
        std::lock_guard lock(mutex);
        stop_ = true;
    }
    // The join comes before the sockets are closed, so run() never works on a closed descriptor.
    // Its polls last at most 20 ms, which bounds the wait for the stop flag.
    thread_.join();
    if (clientFd_ >= 0) close(clientFd_);
    close(listenFd_);
}

void FakeComPortServer::run() {
    pollfd p{listenFd_, POLLIN, 0};
    int fd = -1;
    while (fd < 0) {
        {
            std::lock_guard lock(mutex);
            if (stop_) return;
        }
        if (poll(&p, 1, 20) != 1) continue;
        fd = accept(listenFd_, nullptr, nullptr);
        // With a count of 2, the first two connections are closed at once and the third is served.
        if (busyConnections_ > 0) {
            --busyConnections_;
            close(fd);
            fd = -1;
        }
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
        std::lock_guard lock(mutex);
        // The descriptor is stored before the offers go out, because sendLocked() sends nothing
        // while it is negative.
        clientFd_ = fd;
        sendLocked({IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3, IAC, DO, 44});
        changed_.notify_all();
    }
    for (;;) {
        pollfd c{fd, POLLIN, 0};
        // The wait runs without the lock, so tests can read the records and send meanwhile. The
        // recv() below holds the lock but comes only after poll() reported something to read.
        const int rc = poll(&c, 1, 20);
        std::lock_guard lock(mutex);
        // closeConnection() may have closed the socket during the poll. This check must precede
        // recv(), since the local `fd` still holds the old number.
        if (stop_ || clientFd_ < 0) return;
        if (rc != 1) continue;
        uint8_t buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        raw.insert(raw.end(), buffer, buffer + n);
        parser_.feed(std::span<const uint8_t>(buffer, size_t(n)), *this);
        changed_.notify_all();
    }
}

void FakeComPortServer::onNegotiation(uint8_t verb, uint8_t option) {
    negotiations.emplace_back(verb, option);
    // The flag limits the modem state report to one, even if the client repeats its agreement.
    if (verb == WILL && option == 44 && !agreed_) {
        agreed_ = true;
        sendLocked({IAC, SB, 44, 107, 0x00, IAC, SE});
    }
}

void FakeComPortServer::onSubnegotiation(std::span<const uint8_t> body) {
    if (body.size() < 2 || body[0] != 44) return;
    comPort.emplace_back(body.begin() + 1, body.end());
    // A request with code 1 and the bytes 0, 0, 0x25, 0x80 (9600) is answered with 101 and the
    // same four bytes. If `baudInForce` is 19200, the value becomes 0, 0, 0x4B, 0, high byte
    // first.
    std::vector<uint8_t> answer = {uint8_t(body[1] + 100)};
    if (body[1] == 1 && baudInForce) {
        const uint32_t r = *baudInForce;
        answer.insert(answer.end(),
                      {uint8_t(r >> 24), uint8_t(r >> 16), uint8_t(r >> 8), uint8_t(r)});
    } else {
        answer.insert(answer.end(), body.begin() + 2, body.end());
    }
    sendLocked(qrvhost::SubnegotiationBytes(44, answer));
}

void FakeComPortServer::sendLocked(const std::vector<uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; the default signal
    // would end the test process.
    if (clientFd_ >= 0) ::send(clientFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void FakeComPortServer::send(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex);
    sendLocked(bytes);
}

void FakeComPortServer::sendModemState(uint8_t state) {
    send({IAC, SB, 44, 107, state, IAC, SE});
}

void FakeComPortServer::closeConnection() {
    std::lock_guard lock(mutex);
    if (clientFd_ >= 0) {
        shutdown(clientFd_, SHUT_RDWR);
        close(clientFd_);
        // The -1 tells run() to finish, sendLocked() to send nothing and the destructor not to
        // close the socket again.
        clientFd_ = -1;
    }
}

// The condition runs with the lock held and may read the records directly. It must not call send()
// or closeConnection(), which would lock the same mutex again. The result is false if the
// condition still fails at the time-out.
bool FakeComPortServer::waitFor(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed_.wait_for(lock, timeout, condition);
}

} // namespace hosttest
