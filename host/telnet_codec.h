// The Telnet layer under the COM-PORT option: a receive parser whose state survives any split
// of the stream, and the escaping of outgoing data and sub-negotiations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qrvhost {

namespace telnet {
constexpr uint8_t IAC = 255;
constexpr uint8_t DONT = 254;
constexpr uint8_t DO = 253;
constexpr uint8_t WONT = 252;
constexpr uint8_t WILL = 251;
constexpr uint8_t SB = 250;
constexpr uint8_t SE = 240;
constexpr uint8_t OPT_BINARY = 0;
constexpr uint8_t OPT_SGA = 3;
constexpr uint8_t OPT_COM_PORT = 44;
} // namespace telnet

class TelnetSink {
  public:
    virtual ~TelnetSink() = default;
    virtual void onData(uint8_t byte) = 0;
    // WILL, WONT, DO or DONT with its option.
    virtual void onNegotiation(uint8_t verb, uint8_t option) = 0;
    // The bytes between IAC SB and IAC SE, IAC doubling removed; the option is the first byte.
    virtual void onSubnegotiation(std::span<const uint8_t> body) = 0;
};

class TelnetParser {
  public:
    // Longest sub-negotiation kept; longer ones are dropped whole.
    static constexpr size_t MAX_SUBNEGOTIATION = 256;

    void feed(std::span<const uint8_t> bytes, TelnetSink& sink);

  private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void afterIac(uint8_t byte, TelnetSink& sink);

    State state_ = State::Data;
    uint8_t verb_ = 0;
    std::vector<uint8_t> sub_;
    bool subOverflow_ = false;
};

// Appends data with every 0xFF doubled.
void AppendEscaped(std::vector<uint8_t>& out, std::span<const uint8_t> data);
// IAC verb option.
std::vector<uint8_t> NegotiationBytes(uint8_t verb, uint8_t option);
// IAC SB option body IAC SE, the body escaped.
std::vector<uint8_t> SubnegotiationBytes(uint8_t option, std::span<const uint8_t> body);

} // namespace qrvhost
