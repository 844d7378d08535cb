// Splits a Telnet byte stream into data bytes, option negotiations and sub-negotiations. Its
// state survives any split of the stream; no NVT translation is done (the stream is 8-bit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class TelnetSink {
  public:
    virtual ~TelnetSink() = default;
    virtual void onData(uint8_t byte) = 0;
    // WILL, WONT, DO or DONT with its option.
    virtual void onNegotiation(uint8_t verb, uint8_t option) = 0;
    // IAC SB <option> <value> IAC SE, with doubled IACs in the value undone.
    virtual void onSubnegotiation(uint8_t option, const uint8_t* value, size_t n) = 0;
    // Any other two-byte command (NOP, AYT, ...).
    virtual void onCommand(uint8_t command) { (void)command; }
};

class TelnetParser {
  public:
    // Longest sub-negotiation kept (option byte included); a longer one is dropped whole.
    static constexpr size_t MAX_SUBNEGOTIATION = 64;

    void feed(const uint8_t* bytes, size_t n, TelnetSink& sink);
    void reset();
    // True while a sub-negotiation or command is incomplete.
    bool midCommand() const { return state_ != State::Data; }

  private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void command(uint8_t code, TelnetSink& sink);

    State state_ = State::Data;
    uint8_t verb_ = 0;
    std::vector<uint8_t> sub_;
    bool subOverflow_ = false;
};

} // namespace sim
