// A serial port reached over the network with the Telnet COM-PORT option (RFC 2217).
#pragma once

#include "host/serial_transport.h"
#include "host/telnet_codec.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qrvhost {

// COM-PORT commands (client to server); the server answers with the code + 100.
namespace comport {
constexpr uint8_t SET_BAUDRATE = 1;
constexpr uint8_t SET_DATASIZE = 2;
constexpr uint8_t SET_PARITY = 3;
constexpr uint8_t SET_STOPSIZE = 4;
constexpr uint8_t SET_CONTROL = 5;
constexpr uint8_t NOTIFY_MODEMSTATE = 7;
constexpr uint8_t PURGE_DATA = 12;
constexpr uint8_t SERVER_OFFSET = 100;

constexpr uint8_t CONTROL_NO_FLOW = 1;
constexpr uint8_t CONTROL_DTR_ON = 8;
constexpr uint8_t CONTROL_DTR_OFF = 9;
constexpr uint8_t CONTROL_RTS_ON = 11;
constexpr uint8_t CONTROL_RTS_OFF = 12;

constexpr uint8_t MODEM_CTS = 0x10;
constexpr uint8_t MODEM_DSR = 0x20;
constexpr uint8_t MODEM_DELTA_CTS = 0x01;
constexpr uint8_t MODEM_DELTA_DSR = 0x02;
} // namespace comport

class Rfc2217Client : public SerialTransport, private TelnetSink {
  public:
    struct Options {
        std::chrono::milliseconds connectTimeout{5000};
        // For each answer the server owes to a request of ours.
        std::chrono::milliseconds answerTimeout{3000};
        // How long a wait for input watches the socket before it sleeps. The instrument
        // answers a byte or a line change within a byte time or so; a sleeping thread takes
        // longer than that to wake (and makes the server's sending dearer), so the link's
        // handshakes run at the speed of the line only while the host stays awake.
        std::chrono::microseconds spin{2000};
    };

    // Connects, agrees on the COM-PORT option and programs the line: the rate, 8 data bits, no
    // parity, one stop bit, no flow control, RTS and DTR off. Throws LinkError.
    Rfc2217Client(const std::string& host, int port, int baudRate, Options options);
    Rfc2217Client(const std::string& host, int port, int baudRate)
        : Rfc2217Client(host, port, baudRate, Options{}) {}
    ~Rfc2217Client() override;
    Rfc2217Client(const Rfc2217Client&) = delete;
    Rfc2217Client& operator=(const Rfc2217Client&) = delete;

    void write(std::span<const uint8_t> bytes) override;
    size_t read(std::span<uint8_t> out) override;
    bool waitEvent(SteadyClock::time_point deadline) override;
    ModemLines lines() const override { return lines_; }
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setBaudRate(int rate) override;
    int baudRate() const override { return baudRate_; }
    void discardInput() override { received_.clear(); }

  private:
    void onData(uint8_t byte) override { received_.push_back(byte); }
    void onNegotiation(uint8_t verb, uint8_t option) override;
    void onSubnegotiation(std::span<const uint8_t> body) override;
    void takeModemState(uint8_t state);

    // Takes what has arrived, watching the socket until `until`; false when nothing came (the
    // blocking wait then reports any error).
    bool takeInput(SteadyClock::time_point until);
    void sendRaw(const std::vector<uint8_t>& bytes);
    void sendComPort(uint8_t code, std::span<const uint8_t> value);
    // Waits until the server has sent `count` more answers with `code` than `since` holds.
    void awaitAnswers(uint8_t code, uint64_t since, uint64_t count);
    void negotiate();
    void programLine(int baudRate);

    struct Answer {
        uint64_t count = 0;
        std::vector<uint8_t> value;
    };

    int fd_ = -1;
    Options options_;
    TelnetParser parser_;
    std::deque<uint8_t> received_;
    ModemLines lines_;
    bool modemStateSeen_ = false;
    // Telnet option states: ours (WILL) and the server's (DO), and requests not yet answered.
    std::array<bool, 256> localOn_{}, remoteOn_{}, localAsked_{}, remoteAsked_{};
    std::array<Answer, 256> answers_{};
    int baudRate_ = 0;
};

} // namespace qrvhost
