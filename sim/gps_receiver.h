// Model of a GPS receiver on a serial port, of each of the three kinds the instrument supports
// (0: the old GPS clock, set up with "$PFEC,GPint" sentences at 4800 baud; 1: set up with
// "@NC" flags at 4800 baud; 2: set up with "$PUBX,40" rate sentences at 38400 baud). It emits
// NMEA 0183 sentences once per second of the world's true time, from the scenario's station,
// or replays a recorded capture. Each kind takes only its own set-up commands; every line it
// receives is recorded.
//
// Scenario: peripherals.gps (attached), gps.type, gps.fix (0: no position, empty ZDA),
// gps.time_offset_s (true UTC minus the RTC's start time), gps.replay (capture path, "" none),
// gps.replay_speed, gps.silent or faults.silent_peripherals (emits nothing), gps.line_errors
// (probability per byte of a flipped bit).
#pragma once

#include "sim/serial_far_end.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

class Scenario;
class Uart16550;
class VirtualClock;

// NMEA checksum: XOR of the characters between '$' and '*'.
uint8_t NmeaChecksum(const std::string& body);
// "$" + body + "*hh".
std::string NmeaSentence(const std::string& body);

class GpsReceiver : public SerialFarEnd {
  public:
    // `trueTimeAtStart`: the instrument time (s since 2001) at virtual time 0, before the
    // scenario's offset.
    GpsReceiver(VirtualClock& clock, const Scenario& scenario, Uart16550& uart,
                int64_t trueTimeAtStart);
    ~GpsReceiver() override;

    // Attaches or detaches the receiver as the scenario says (called from the clock's hook).
    void follow();

    void byteFromUart(uint8_t byte, bool framingError, uint64_t ns) override;
    double farBaud() const override;
    void advanceTo(uint64_t ns) override;

    struct Command {
        std::string line;
        bool accepted;
    };
    const std::vector<Command>& commands() const { return commands_; }
    std::vector<std::string> acceptedCommands() const;
    // Which sentences the receiver sends now ("GLL", "ZDA", ...).
    bool outputs(const std::string& type) const;
    bool replayFinished() const { return replayLoaded_ && replayNext_ >= replay_.size(); }
    int type() const { return type_; }

  private:
    struct Epoch {
        std::vector<std::string> lines;
        double seconds; // how long the epoch lasts at the capture's rate
    };

    void reloadScenario();
    void takeCommand(const std::string& line);
    bool takeType0(const std::string& line);
    bool takeType1(const std::string& line);
    bool takeType2(const std::string& line);
    void emitEpoch(int64_t trueSecond, uint64_t ns);
    void emitReplay(uint64_t ns);
    void queueSpread(const std::vector<std::string>& lines, uint64_t startNs, uint64_t spanNs);
    void loadReplay(const std::string& path);
    std::vector<std::string> sentencesFor(int64_t trueSecond) const;

    VirtualClock& clock_;
    const Scenario& scenario_;
    Uart16550& uart_;
    int64_t trueTimeAtStart_;
    uint64_t scenarioVersion_ = 0;
    bool attached_ = false;

    int type_ = 2;
    bool fix_ = true;
    bool silent_ = false;
    double timeOffset_ = 0.0;
    double latitude_ = 0.0, longitude_ = 0.0, altitude_ = 0.0;
    std::map<std::string, bool> output_;

    std::string input_;
    std::vector<Command> commands_;
    uint64_t nextEpochNs_ = 0;

    std::string replayPath_;
    bool replayLoaded_ = false;
    double replaySpeed_ = 1.0;
    std::vector<Epoch> replay_;
    size_t replayNext_ = 0;
    uint64_t replayNextNs_ = 0;
};

} // namespace sim
