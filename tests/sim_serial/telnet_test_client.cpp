/*
 * A plain blocking socket sends prepared bytes to the server under test, and everything that comes
 * back is appended to one raw buffer. The readers of data, COM-PORT messages and negotiations each
 * decode that buffer again from its start, so they keep no state between calls and a sequence
 * still cut off simply shows up later. Reception happens only in pump(), which RunUntil calls for
 * its clients before each check of the condition, between steps of the virtual clock. A test
 * therefore sends, runs until its condition holds and then reads the decoded views.
 */
#include "tests/sim_serial/telnet_test_client.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {
constexpr uint8_t IAC = 255, SB = 250, SE = 240;
}

ByteString B(std::initializer_list<int> bytes) {
    ByteString s;
    for (int b : bytes)
        s.push_back(uint8_t(b));
    return s;
}

ByteString ComPort(uint8_t code, const ByteString& value) {
    // The code goes out as it is; only value bytes are doubled. A value of 0 255 gives 255 250 44
    // code 0 255 255 255 240, which the receiver can tell from an early end.
    ByteString s = B({IAC, SB, 44, code});
    for (uint8_t b : value) {
        s.push_back(b);
        if (b == IAC) s.push_back(IAC);
    }
    s += B({IAC, SE});
    return s;
}

ByteString ComPort(uint8_t code, uint8_t value) {
    // The parentheses matter: they ask for one byte of this value, while braces would make a
    // string of two bytes, 1 and the value.
    return ComPort(code, ByteString(1, value));
}

std::string Hex(const ByteString& bytes) {
    std::string s;
    // Two digits, the space and the terminator fill the four bytes exactly.
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        s += buffer;
    }
    return s;
}

TelnetTestClient::TelnetTestClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    // A failed connection looks like one closed by the server: send() does nothing and pump()
    // returns false.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd_);
        fd_ = -1;
        closed_ = true;
        return;
    }
    int one = 1;
    // Sends small commands at once instead of letting TCP hold them back to gather more bytes.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TelnetTestClient::~TelnetTestClient() {
    close();
}

void TelnetTestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as gone, so the destructor after an explicit close() does not close a
    // descriptor number that may have been reused. closed_ stays as it is, since it stands for the
    // other side.
    fd_ = -1;
}

void TelnetTestClient::send(const ByteString& bytes) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test program. The call may take only part of the bytes,
        // hence the loop.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += size_t(n);
    }
}

bool TelnetTestClient::pump() {
    while (fd_ >= 0 && !closed_) {
        uint8_t buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            raw.append(buffer, size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Nothing more to read for now; the connection stays open and the next call carries
            // on.
            break;
        } else {
            // Reached on an orderly end (0 bytes) and on any other error.
            closed_ = true;
        }
    }
    return !closed_;
}

namespace {
// Walks the received stream: data bytes, 3-byte negotiations, COM-PORT messages.
void Decode(const ByteString& raw, ByteString* data, std::vector<ByteString>* messages,
            std::vector<ByteString>* negotiations) {
    size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != IAC) {
            if (data) data->push_back(raw[i]);
            ++i;
            continue;
        }
        // A lone IAC at the end may be the first half of any command, so decoding stops here until
        // more bytes have come.
        if (i + 1 >= raw.size()) return;
        const uint8_t cmd = raw[i + 1];
        if (cmd == IAC) {
            if (data) data->push_back(IAC);
            i += 2;
        } else if (cmd >= 251 && cmd <= 254) {
            if (i + 2 >= raw.size()) return;
            if (negotiations) negotiations->push_back(raw.substr(i, 3));
            i += 3;
        } else if (cmd == SB) {
            ByteString message;
            size_t j = i + 2;
            bool complete = false;
            while (j < raw.size()) {
                // The doubled IAC is tested first and skipped as a pair. In 255 255 240 the 240 is
                // therefore a value byte and not the end of the message.
                if (raw[j] == IAC && j + 1 < raw.size() && raw[j + 1] == IAC) {
                    message.push_back(IAC);
                    j += 2;
                } else if (raw[j] == IAC && j + 1 < raw.size() && raw[j + 1] == SE) {
                    j += 2;
                    complete = true;
                    break;
                } else {
                    message.push_back(raw[j]);
                    ++j;
                }
            }
            if (!complete) return;
            // Only option 44 is reported, without its option byte, so a message starts with its
            // code. Other sub-negotiations are skipped.
            if (messages && !message.empty() && message[0] == 44)
                messages->push_back(message.substr(1));
            i = j;
        } else {
            // All other commands are two bytes long, such as 255 241, and are passed over.
            i += 2;
        }
    }
}
} // namespace

ByteString TelnetTestClient::data() const {
    ByteString d;
    Decode(raw, &d, nullptr, nullptr);
    return d;
}

std::vector<ByteString> TelnetTestClient::comPortMessages() const {
    std::vector<ByteString> m;
    Decode(raw, nullptr, &m, nullptr);
    return m;
}

std::vector<ByteString> TelnetTestClient::negotiations() const {
    std::vector<ByteString> n;
    Decode(raw, nullptr, nullptr, &n);
    return n;
}

bool RunUntil(sim::World& world, const std::vector<TelnetTestClient*>& clients,
              const std::function<bool()>& done, double timeoutSeconds) {
    // The limit counts real time, because the world's clock runs as fast as the loop turns.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    for (;;) {
        for (TelnetTestClient* c : clients)
            c->pump();
        if (done()) return true;
        // Checked after done(), so a condition that comes true in the last pass still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.clock.advance(sim::NS_PER_MS);
    }
}

} // namespace test
