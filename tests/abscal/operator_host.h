// A host that runs the absolute calibration's dialogue over the simulated link while the whole
// program runs: it starts the calibration with K6 once start-up is over, reads every message
// with I8/I9 and answers each operator wait as its policy says. It acts from a service hook of
// the virtual clock, so it reacts to what the instrument says, as a real host does.
#pragma once

#include "tests/hostlink/link_bench.h"
#include <functional>
#include <string>
#include <vector>

namespace abscaltest {

struct Message {
    int code = 0;
    std::string text;
    float value = 0;
    int32_t count = 0;
    uint64_t ns = 0; // virtual time the host read it
};

enum class Answer { Continue, Cancel, Nothing };

class OperatorHost {
  public:
    OperatorHost(test::SimInstrument& qrv, test::HostLinkPeer& peer, test::Bytes k6);

    // The answer to the n-th operator wait (0-based) and the text that asked for it.
    std::function<Answer(int n, const std::string& prompt)> policy = [](int, const std::string&) {
        return Answer::Continue;
    };
    // Time between two I8 polls that found nothing; while messages wait the host reads them
    // one after the other.
    uint64_t pollPeriodNs = 50 * hostlink_test::MS;
    // The operator puts the target a "Change to ... Target" prompt asks for in front of the
    // antenna (targets.manual) before answering Continue.
    bool placesTargets = true;
    // Called with every message as it is read.
    std::function<void(const Message&)> onMessage;
    // Extra commands sent once, at these virtual times after K6 (for example a late Cancel).
    struct Timed {
        uint64_t afterNs;
        test::Bytes command;
        bool sent = false;
    };
    std::vector<Timed> timed;
    // After the calibration's last message the host presses a key on the keyboard to end the
    // program after this long.
    uint64_t endDelayNs = 2 * hostlink_test::S;
    // The program is ended by a key at this virtual time whatever happens (a safety net).
    uint64_t deadlineNs = 4000ull * hostlink_test::S;

    std::vector<Message> messages;
    std::vector<uint8_t> k6Reply;
    bool finished = false;
    int waits = 0;

    std::vector<int> codes() const;
    std::vector<std::string> texts() const;
    bool saw(const std::string& text) const;

  private:
    enum class Step { BeforeStart, Start, Waiting, Polled, Read, Done };
    void step();
    void send(const test::Bytes& command, int replies);

    test::SimInstrument& qrv_;
    test::HostLinkPeer& peer_;
    test::Bytes k6_;
    Step step_ = Step::BeforeStart;
    uint64_t nextPollNs_ = 0;
    uint64_t startNs_ = 0;
    size_t framesBefore_ = 0;
    std::string lastPrompt_;
    bool keyPushed_ = false;
};

// Message texts that end the calibration.
bool IsFinalText(const std::string& text);

} // namespace abscaltest
