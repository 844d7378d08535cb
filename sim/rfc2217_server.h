// The host end of COM1's cable as an RFC 2217 (Telnet COM-PORT option) server: a serial
// client on the host connects over TCP and sees a serial port with modem lines. One client at
// a time; further connections are closed at once. Served from the virtual clock's service hook
// with non-blocking sockets.
#pragma once

#include "sim/host_endpoint.h"
#include "sim/telnet_parser.h"
#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace sim {

class Rfc2217Server : public CabledEndpoint, private TelnetSink {
  public:
    Rfc2217Server(Uart16550& uart, Cable cable) : CabledEndpoint(uart, cable) {}
    ~Rfc2217Server() override;

    // Listens on ADDRESS:PORT (port 0 picks a free one); "" or an error text.
    std::string listen(const std::string& address, int port);
    std::string url() const override;
    int port() const { return port_; }
    void poll() override;
    int wakeDescriptor() const override;
    // Serves a connected stream socket as the client, as if it had just connected; closed at
    // once while another client is served.
    void adoptClient(int fd);

    bool clientConnected() const { return clientFd_ >= 0; }
    uint64_t connectionsRefused() const { return refused_; }
    // The line settings the host asked for (they persist from one connection to the next).
    uint32_t hostBaud() const { return baud_; }
    uint8_t hostDataSize() const { return dataSize_; }
    uint8_t hostParity() const { return parity_; }
    uint8_t hostStopSize() const { return stopSize_; }
    const std::string& clientSignature() const { return signature_; }

    // SerialFarEnd: the host port's rate once the host has set one.
    double farBaud() const override { return baud_; }
    void formatFromUart(double baud, uint8_t format) override;

  private:
    enum class Option : uint8_t { No, Yes, WantYes };
    struct OptionState {
        Option local = Option::No;  // the server's side (WILL)
        Option remote = Option::No; // the client's side (DO)
    };
    struct Output {
        bool data; // held while the client has suspended data
        std::string bytes;
    };

    // CabledEndpoint
    void byteToHost(uint8_t byte, bool framingError, uint64_t ns) override;
    void hostInputsChanged(bool ctsChanged, bool dsrChanged, uint64_t ns) override;
    // TelnetSink
    void onData(uint8_t byte) override;
    void onNegotiation(uint8_t verb, uint8_t option) override;
    void onSubnegotiation(uint8_t option, const uint8_t* value, size_t n) override;

    // Traffic with the host: the quick services go on for a while.
    void exchanging();
    void acceptClients();
    void startSession();
    void readClient();
    void dropClient();
    void flush();
    void sendNegotiation(uint8_t verb, uint8_t option);
    void answer(uint8_t code, const uint8_t* value, size_t n);
    void answer(uint8_t code, uint8_t value) { answer(code, &value, 1); }
    void comPortAgreed();
    void comPortCommand(uint8_t code, const uint8_t* value, size_t n);
    void setControl(uint8_t value);
    void purge(uint8_t what);
    uint8_t modemLevels() const;
    uint32_t baudInForce() const;
    // The timing's facts about host bytes that reached the socket at `arrivalNs`.
    LinkTiming::HostInput hostInput(int64_t arrivalNs) const;

    int listenFd_ = -1;
    int clientFd_ = -1;
    std::string address_;
    int port_ = 0;
    uint64_t refused_ = 0;

    // Per connection.
    TelnetParser parser_;
    std::array<OptionState, 256> options_{};
    bool comPort_ = false;
    bool suspended_ = false;
    uint8_t lineMask_ = 0;
    uint8_t modemMask_ = 255;
    std::deque<Output> out_;
    std::string wire_; // taken from out_, not yet accepted by the socket
    // When the latest sends to the client left (steady clock), while the timing records.
    std::array<int64_t, 16> sentWallNs_{};
    uint64_t sent_ = 0;
    uint64_t exchangeUntil_ = 0; // virtual time
    uint64_t nextAccept_ = 0;    // virtual time

    // Line settings the host asked for; 0 rate: none yet (the port follows the instrument).
    uint32_t baud_ = 0;
    uint8_t dataSize_ = 8, parity_ = 1, stopSize_ = 1;
    std::string signature_;
    double instrumentBaud_ = 0.0;
};

} // namespace sim
