// A minimal COM-PORT (RFC 2217) server on loopback for the tests of the host's client: it
// offers the options, answers every COM-PORT request with code + 100 and the value, reports
// the modem state once when the option is agreed, and records what the client sent.
#pragma once

#include "host/telnet_codec.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hosttest {

class FakeComPortServer : private qrvhost::TelnetSink {
  public:
    // The first `busyConnections` connections are closed at once, as by a server that still
    // serves another client.
    explicit FakeComPortServer(int busyConnections = 0);
    ~FakeComPortServer() override;

    int port() const { return port_; }
    // Sends raw bytes to the client (after the connection is accepted).
    void send(const std::vector<uint8_t>& bytes);
    void sendModemState(uint8_t state);
    void closeConnection();

    // Waits until `condition` holds under the server's lock.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // What the client sent, guarded by `mutex`.
    std::mutex mutex;
    std::vector<uint8_t> data;                 // data bytes, escaping removed
    std::vector<std::vector<uint8_t>> comPort; // COM-PORT requests: code, value
    std::vector<std::pair<uint8_t, uint8_t>> negotiations;
    std::vector<uint8_t> raw; // everything, as it came
    // When set, SET-BAUDRATE is answered with this rate instead of the requested one.
    std::optional<uint32_t> baudInForce;

  private:
    void run();
    void onData(uint8_t byte) override { data.push_back(byte); }
    void onNegotiation(uint8_t verb, uint8_t option) override;
    void onSubnegotiation(std::span<const uint8_t> body) override;
    void sendLocked(const std::vector<uint8_t>& bytes);

    int listenFd_ = -1, clientFd_ = -1;
    int port_ = 0;
    int busyConnections_ = 0;
    bool stop_ = false;
    bool agreed_ = false;
    std::condition_variable changed_;
    qrvhost::TelnetParser parser_;
    std::thread thread_;
};

} // namespace hosttest
