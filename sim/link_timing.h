// Where the time of the host link goes while it is being measured: the bytes on the line, and
// every stretch of idle line between two actions of the two ends, put down to whoever acted at
// its end and to what that side was doing. Recorded by the host endpoint (virtual time for the
// line, the wall clock for what crossed the endpoint's socket); analysed on request.
//
// An action is a change of a handshake line or the start of a byte, by the instrument or by the
// host. The idle part of the stretch before an action of the instrument is the instrument's own
// time: between two bytes it sends (the wait for its transmitter to empty), in its handshake and
// command steps, or in its reaction to the host's last action (its polling loop). The idle part
// before an action of the host is the host's (from what the endpoint last sent it to the
// arrival of its answer at the endpoint's socket: its reaction and the network both ways) and
// the endpoint's (from that arrival until the answer reached the instrument's pins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class LinkTiming {
  public:
    // Wall-clock facts about a host action (steady clock, ns): when the bytes that carried it
    // reached the endpoint, and when the endpoint last sent something to the host before that.
    // -1: not known (the whole stretch is then the host's).
    struct HostInput {
        int64_t arrivalWallNs = -1;
        int64_t promptWallNs = -1;
    };

    struct Breakdown {
        uint64_t windowNs = 0; // first action to the end of the last byte
        uint64_t busyNs = 0;   // a byte on the line in either direction
        uint64_t instrumentBetweenBytesNs = 0;
        uint64_t instrumentStepsNs = 0;
        uint64_t instrumentReactionNs = 0;
        uint64_t hostNs = 0;
        uint64_t endpointNs = 0;
        uint64_t instrumentBytes = 0, hostBytes = 0;
        uint64_t instrumentLineChanges = 0, hostLineChanges = 0;
        uint64_t idleNs() const {
            return instrumentBetweenBytesNs + instrumentStepsNs + instrumentReactionNs + hostNs +
                   endpointNs;
        }
    };

    // Clears what was recorded and records from now on.
    void start();
    void stop() { recording_ = false; }
    bool recording() const { return recording_; }

    // A byte of the instrument on the line from `startNs` to `endNs` (its stop bit's end).
    void instrumentByte(uint64_t startNs, uint64_t endNs);
    // The instrument changed a line the host sees.
    void instrumentLines(uint64_t ns);
    // The host's byte, handed to the line at `actNs`, on it from `startNs` to `endNs`.
    void hostByte(uint64_t actNs, uint64_t startNs, uint64_t endNs, HostInput input);
    // The host changed a line the instrument sees.
    void hostLines(uint64_t ns, HostInput input);

    Breakdown breakdown() const;
    // The breakdown as "name=value" words (ns and counts), for the control channel.
    std::string report() const;

  private:
    struct Action {
        uint64_t ns;
        bool host;
        bool byte;
        HostInput input;
    };
    struct Interval {
        uint64_t start, end;
    };
    bool full() const { return actions_.size() >= LIMIT; }

    // A long transfer is cut off here (about 40 MB of records); the breakdown covers the start.
    static constexpr size_t LIMIT = size_t(1) << 21;
    bool recording_ = false;
    std::vector<Action> actions_;
    std::vector<Interval> busy_;
};

} // namespace sim
