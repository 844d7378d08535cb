// A raw TCP client for tests of the RFC 2217 server, with its own reading of what the server
// sends: data bytes (doubled IACs undone), negotiations and COM-PORT messages.
#pragma once

#include "sim/world.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

using ByteString = std::basic_string<uint8_t>;

ByteString B(std::initializer_list<int> bytes);
// IAC SB 44 <code> <value, IACs doubled> IAC SE
ByteString ComPort(uint8_t code, const ByteString& value = {});
ByteString ComPort(uint8_t code, uint8_t value);
std::string Hex(const ByteString& bytes);

class TelnetTestClient {
  public:
    // Connects to 127.0.0.1:port (the server accepts at its next poll).
    explicit TelnetTestClient(int port);
    ~TelnetTestClient();
    TelnetTestClient(const TelnetTestClient&) = delete;
    TelnetTestClient& operator=(const TelnetTestClient&) = delete;

    void send(const ByteString& bytes);
    void close();
    // Reads what has arrived without blocking; false once the server has closed the connection.
    bool pump();
    bool closedByServer() const { return closed_; }

    // Everything received, as it came.
    ByteString raw;
    // Decoded from raw: data bytes, COM-PORT messages (code and value) and negotiations.
    ByteString data() const;
    std::vector<ByteString> comPortMessages() const;
    std::vector<ByteString> negotiations() const;

  private:
    int fd_ = -1;
    bool closed_ = false;
};

// Runs the world's clock in 1 ms steps (fast mode serves the endpoints every 10 ms) and pumps
// the clients until `done` holds; false after a generous wall-clock time-out.
bool RunUntil(sim::World& world, const std::vector<TelnetTestClient*>& clients,
              const std::function<bool()>& done, double timeoutSeconds = 20.0);

} // namespace test
