// The simulated world's control channel: a line-based text protocol over TCP (one request line,
// one reply line), served from the virtual clock's service hook without blocking.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sim {

class ControlChannel {
  public:
    struct Reply {
        std::string text;        // without the line end
        bool endProcess = false; // the request asked the process to end at once
    };
    using Handler = std::function<Reply(const std::string& request)>;

    explicit ControlChannel(Handler handler) : handler_(std::move(handler)) {}
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Listens on "tcp://ADDR:PORT" (port 0 picks a free one). Returns "" or an error text.
    std::string listen(const std::string& url);
    std::string url() const;
    // Accepts clients, reads what they sent and answers complete lines.
    void poll();
    // Serves a connected stream socket as one more client.
    void adoptClient(int fd);

  private:
    struct Client {
        int fd;
        std::string input;
    };
    void serve(Client& client);

    Handler handler_;
    int listenFd_ = -1;
    std::string address_;
    int port_ = 0;
    std::vector<Client> clients_;
};

// Splits "tcp://ADDR:PORT" (or "ADDR:PORT"); false when malformed.
bool ParseTcpUrl(const std::string& url, const char* scheme, std::string* address, int* port);

} // namespace sim
