/*
 * Answers line-based text requests from TCP clients whenever poll() is called. Each poll accepts
 * waiting clients, appends what they sent to their own buffers and passes each complete line to
 * the handler, whose reply goes back on the same socket. An unfinished line waits in the buffer
 * for a later poll. The channel owns the listening socket and the client sockets, adopted ones
 * included, and closes them.
 */
#include "sim/control_channel.h"
#include "sim/tcp_listener.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {
constexpr size_t MAX_REQUEST = 4096; // a longer line is refused and dropped

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // A full send buffer is waited out, so a client that does not read holds up the
            // caller; other errors drop the rest of the text.
            usleep(1000);
        } else {
            return;
        }
    }
}
} // namespace

bool ParseTcpUrl(const std::string& url, const char* scheme, std::string* address, int* port) {
    std::string rest = url;
    const std::string prefix = std::string(scheme) + "://";
    if (rest.rfind(prefix, 0) == 0) rest = rest.substr(prefix.size());
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string portText = rest.substr(colon + 1);
    // The limit of five digits keeps std::stoi within range.
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int p = std::stoi(portText);
    if (p > 65535) return false;
    *address = rest.substr(0, colon);
    *port = p;
    in_addr probe{};
    // Accepts dotted IPv4 only, so "localhost:80" fails; address and port are already filled in by
    // then.
    return inet_pton(AF_INET, address->c_str(), &probe) == 1;
}

ControlChannel::~ControlChannel() {
    for (auto& c : clients_)
        ::close(c.fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string ControlChannel::listen(const std::string& url) {
    std::string address;
    int port = 0;
    if (!ParseTcpUrl(url, "tcp", &address, &port)) return "malformed control URL '" + url + "'";
    std::string error;
    const int fd = ListenTcp("control", "control " + url, address, port, 8, &port_, &error);
    if (fd < 0) return error;
    listenFd_ = fd;
    address_ = address;
    return "";
}

std::string ControlChannel::url() const {
    return "tcp://" + address_ + ":" + std::to_string(port_);
}

void ControlChannel::poll() {
    for (; listenFd_ >= 0;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        adoptClient(fd);
    }
    for (size_t i = 0; i < clients_.size();) {
        char buffer[1024];
        bool closed = false;
        for (;;) {
            ssize_t n = ::recv(clients_[i].fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                clients_[i].input.append(buffer, size_t(n));
                // A short read means the socket is drained for now; a full buffer may have more
                // behind it.
                if (n < ssize_t(sizeof buffer)) break;
            } else if (n == 0) {
                closed = true;
                break;
            } else {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) closed = true;
                break;
            }
        }
        // Served before the close, so requests sent just before hanging up still reach the
        // handler.
        serve(clients_[i]);
        if (closed) {
            ::close(clients_[i].fd);
            // Erasing moves the next client to index i, so i advances only when the client is
            // kept.
            clients_.erase(clients_.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void ControlChannel::adoptClient(int fd) {
    clients_.push_back(Client{fd, {}});
}

void ControlChannel::serve(Client& client) {
    size_t end;
    while ((end = client.input.find('\n')) != std::string::npos) {
        std::string line = client.input.substr(0, end);
        client.input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Reply reply = handler_(line);
        WriteAll(client.fd, reply.text + "\n");
        // The reply is written first, since _exit ends the process without running destructors.
        if (reply.endProcess) _exit(0);
    }
    // Only an unfinished line is left here, so complete lines are not measured against the limit.
    if (client.input.size() > MAX_REQUEST) {
        client.input.clear();
        WriteAll(client.fd, "err request too long\n");
    }
}

} // namespace sim
