// A demo instrument running its whole program in the simulated world, with a scripted host on
// COM1 that runs inside the simulation: it sends queued commands one after the other, waits for
// their replies, and polls the data (A2) once per simulated second, decoding every poll with
// the host library.
#pragma once

#include "host/frame_codec.h"
#include "host/lib/mdf_builder.h"
#include "host/poll_message.h"
#include "tests/support/hostlink_peer.h"
#include "tests/support/sim_instrument.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace runtest {

using test::Bytes;
constexpr uint64_t S = sim::NS_PER_S;
constexpr uint64_t MS = sim::NS_PER_MS;

enum class Reply { None, Frame, Segmented };

struct Received {
    uint64_t ns;  // virtual time of the reply
    uint32_t rtc; // instrument time then
    qrvhost::PollMessage poll;
    uint64_t latencyNs = 0; // from the host's first command byte to the reply's last byte
};

class RunBench {
  public:
    // Scenario JSON over the defaults; the demo installation of radiometer type 3 is written.
    explicit RunBench(const std::string& scenario = "{\"scene\": {\"fixed_temperature\": 150.0}}",
                      test::Cable cable = test::Cable::SixWire);
    ~RunBench();

    // Queues a command; `onReply` sees the reply (the reassembled message for Segmented).
    void command(const Bytes& data, Reply reply, std::function<void(const Bytes&)> onReply = {});
    // Queues the whole upload of a batch (J7, F7, J9) and its start (J8).
    void upload(const qrvhost::MdfBatchDescription& batch);
    void start() { command({'J', '8'}, Reply::None); }
    void uploadAndStart(const qrvhost::MdfBatchDescription& batch) {
        upload(batch);
        start();
    }
    // Queues an action to run when everything queued before it is done.
    void then(std::function<void()> action);
    // Polls with A2 once per simulated second from now on, or stops polling.
    void pollEverySecond(bool on) { polling_ = on; }
    // Called after each decoded poll.
    std::function<void(const Received&)> onPoll;
    // Ends the program (key 'q') once `done` holds after a poll, or at the latest after
    // `limit` of simulated time; returns the exit status of the program.
    int run(std::function<bool(const Received&)> done, uint64_t limit);

    std::vector<Received> polls;
    std::vector<std::string> decodeErrors;
    uint64_t now() { return qrv.world().clock.now(); }
    uint32_t rtc() { return uint32_t(qrv.world().instrumentTime()); }
    void pressKey(int key) { qrv.keyAt(now(), key); }
    void cutPowerAt(uint64_t ns) { powerCutAt_ = ns; }

    test::SimInstrument qrv;
    test::HostLinkPeer peer;
    qrvhost::PollContext context;
    bool ended = false;

  private:
    struct Job {
        std::vector<Bytes> frames;
        Reply reply = Reply::None;
        std::function<void(const Bytes&)> onReply;
        std::function<void()> action;
    };
    void service();
    void pollOnce();
    bool replyArrived(const Job& job, Bytes* reply);

    std::deque<Job> jobs_;
    bool busy_ = false;
    bool polling_ = false;
    uint64_t nextPoll_ = 0;
    uint64_t limitNs_ = 0;
    uint64_t powerCutAt_ = 0;
    bool keyQueued_ = false;
    uint64_t sentAt_ = 0;
    std::function<bool(const Received&)> done_;
};

// The data files stored in the container of a kind ("BRT"): name and record count of each.
struct StoredFile {
    std::string name;
    int32_t samples;
};
std::vector<StoredFile> StoredFiles(const std::string& root, const std::string& kind);

// True once a poll shows the run back in standby after it was seen running (polls cut short by
// a moving axis say nothing about the mode).
inline bool RunHasEnded(const Received& r, bool* running) {
    if (!r.poll.complete) return false;
    if (r.poll.operatingMode != 0) *running = true;
    return *running && r.poll.operatingMode == 0;
}

// A definition of the demo instrument measuring at a constant angle: brightness temperatures,
// housekeeping, meteorology and infrared for `duration` seconds; `extra` JSON members override.
qrvhost::MdfDescription ConstantAngleDefinition(int duration, const std::string& extra = "");
qrvhost::MdfBatchDescription MakeBatch(std::vector<qrvhost::MdfDescription> definitions,
                                       int repetitions = 1);

} // namespace runtest
