/*
 * Opens listening sockets and records them by role, so that they can outlive an exec. ListenTcp
 * first looks for a socket inherited through the environment variable and binds a new one only if
 * it finds none; either way the socket enters the table. HandOnListeningSockets reads that table
 * and must run before the exec, with its result put in the variable for the new program.
 */
#include "sim/tcp_listener.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

std::map<std::string, int>& Listeners() {
    static std::map<std::string, int> listeners;
    return listeners;
}

// The socket a restart handed on for `role`, checked to be a listening IPv4 socket; -1 if none.
int InheritedListener(const std::string& role) {
    const char* value = std::getenv(LISTEN_FDS_VARIABLE);
    if (!value) return -1;
    const std::string list = value;
    const std::string key = role + "=";
    // With the list "a=5;b=7" and role b, the item "a=5" is skipped and "b=7" gives 7. The first
    // matching item decides: if it is unusable the result is -1 and later ones are not tried.
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(at, end - at);
        at = end + 1;
        if (item.compare(0, key.size(), key) != 0) continue;
        char* tail = nullptr;
        const long fd = std::strtol(item.c_str() + key.size(), &tail, 10);
        if (*tail != '\0' || fd < 0 || fd > 65535) return -1;
        int listening = 0;
        socklen_t length = sizeof listening;
        sockaddr_in sa{};
        socklen_t saLength = sizeof sa;
        // The number alone proves nothing, so the kernel is asked whether it is a listening IPv4
        // socket.
        if (getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 ||
            !listening || getsockname(int(fd), reinterpret_cast<sockaddr*>(&sa), &saLength) != 0 ||
            sa.sin_family != AF_INET)
            return -1;
        // Close-on-exec was cleared for the hand-over; setting it again keeps programs started
        // later from inheriting the socket.
        fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        fcntl(int(fd), F_SETFL, fcntl(int(fd), F_GETFL) | O_NONBLOCK);
        return int(fd);
    }
    return -1;
}

int BoundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

} // namespace

int ListenTcp(const std::string& role, const std::string& what, const std::string& address,
              int port, int backlog, int* boundPort, std::string* error) {
    // Address, port and backlog are ignored when a socket is inherited.
    if (const int inherited = InheritedListener(role); inherited >= 0) {
        Listeners()[role] = inherited;
        *boundPort = BoundPort(inherited);
        return inherited;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        *error = what + ": bad address '" + address + "'";
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = what + ": socket: " + std::strerror(errno);
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The error text is built before close(), which may change errno.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || ::listen(fd, backlog) < 0) {
        *error = what + " " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    *boundPort = BoundPort(fd);
    Listeners()[role] = fd;
    return fd;
}

std::string HandOnListeningSockets() {
    std::string value;
    for (const auto& [role, fd] : Listeners()) {
        // Clearing the flags removes close-on-exec; a descriptor that is no longer open fails here
        // and is left out.
        if (fcntl(fd, F_SETFD, 0) != 0) continue;
        if (!value.empty()) value += ';';
        value += role + "=" + std::to_string(fd);
    }
    return value;
}

} // namespace sim
