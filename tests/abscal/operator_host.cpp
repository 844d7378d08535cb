/*
 * Plays the operator's side of the calibration as a state machine that the virtual clock's service
 * hook advances. A call to step() sends at most one command and returns; a later call, once the
 * link is idle, looks at the reply. After K6 the host polls with I8, fetches a waiting message
 * with I9, records it and hands it to onMessage, and answers code 1002 through policy. A final
 * text ends the polling and schedules the closing key press.
 */
#include "tests/abscal/operator_host.h"
#include "platform/platform_setup.h"
#include <cstring>

namespace abscaltest {

using hostlink_test::Command;
using test::Bytes;

bool IsFinalText(const std::string& t) {
    return t == "Calibration saved!" || t == "Calibration aborted!" ||
           t == "Calibration cancelled!" || t == "No response to cold load. Calibr. terminated!" ||
           t == "No noise diode response. Calibr. terminated!" ||
           t == "Calibration could not be saved!";
}

OperatorHost::OperatorHost(test::SimInstrument& qrv, test::HostLinkPeer& peer, Bytes k6)
    : qrv_(qrv), peer_(peer), k6_(std::move(k6)) {
    // The hook keeps a plain pointer to this object, so the host must stay alive and in place
    // while the clock runs its hooks.
    qrv_.world().clock.addServiceHook([this] { step(); });
}

std::vector<int> OperatorHost::codes() const {
    std::vector<int> out;
    for (const Message& m : messages)
        out.push_back(m.code);
    return out;
}

std::vector<std::string> OperatorHost::texts() const {
    std::vector<std::string> out;
    for (const Message& m : messages)
        if (m.code == 1) out.push_back(m.text);
    return out;
}

bool OperatorHost::saw(const std::string& text) const {
    for (const Message& m : messages)
        if (m.code == 1 && m.text == text) return true;
    return false;
}

void OperatorHost::send(const Bytes& command, int replies) {
    // Taken before sending: later states know that a reply came only because the frame count has
    // grown past this value.
    framesBefore_ = peer_.frames.size();
    peer_.sendCommand(command, replies);
}

void OperatorHost::step() {
    const uint64_t now = qrv_.world().clock.now();
    // Checked ahead of the idle test and the state switch, so the key is pushed even when the link
    // is stuck or the dialogue is done.
    if (!keyPushed_ && now >= deadlineNs) {
        platform::PushKey('q');
        keyPushed_ = true;
    }
    if (step_ == Step::BeforeStart) {
        if (qrv_.startUpEnd() == 0 || now < qrv_.startUpEnd() + hostlink_test::S) return;
        send(k6_, 1);
        startNs_ = now;
        step_ = Step::Start;
        return;
    }
    if (!peer_.idle()) return;
    for (Timed& t : timed) {
        if (!t.sent && now >= startNs_ + t.afterNs) {
            t.sent = true;
            send(t.command, 0);
            return;
        }
    }
    switch (step_) {
    case Step::BeforeStart:
        return;
    case Step::Start:
        if (peer_.frames.size() > framesBefore_) k6Reply = peer_.frames.back();
        step_ = Step::Waiting;
        return;
    case Step::Waiting:
        if (now < nextPollNs_) return;
        send(Command('I', '8'), 1);
        step_ = Step::Polled;
        return;
    case Step::Polled: {
        // A missing reply, a wrong length or any value but 1 counts as nothing waiting and costs
        // one poll period.
        const bool got = peer_.frames.size() > framesBefore_ && peer_.frames.back().size() == 4;
        if (got && hostlink_test::Int32At(peer_.frames.back(), 0) == 1) {
            send(Command('I', '9'), 1);
            step_ = Step::Read;
        } else {
            nextPollNs_ = now + pollPeriodNs;
            step_ = Step::Waiting;
        }
        return;
    }
    case Step::Read: {
        step_ = Step::Waiting;
        if (peer_.frames.size() <= framesBefore_) return;
        const Bytes& b = peer_.frames.back();
        hostlink_test::ReplyReader r{b};
        Message m;
        m.ns = now;
        m.code = r.i16();
        // The code selects the payload after its two bytes: 1 has text, 105 a float, 1002 an
        // int32, while 10 and 100 have none.
        if (m.code == 1)
            m.text = std::string(reinterpret_cast<const char*>(b.data()) + 2);
        else if (m.code > 100 && m.code < 1000)
            m.value = r.f32();
        else if (m.code > 1000)
            m.count = r.i32();
        messages.push_back(m);
        if (onMessage) onMessage(m);
        // A 1002 message brings no text, so the last non-empty one is kept as its prompt.
        if (m.code == 1 && !m.text.empty()) lastPrompt_ = m.text;
        if (m.code == 1002) {
            const Answer a = policy(waits++, lastPrompt_);
            // The target is switched before Continue goes out, so the instrument never resumes
            // facing the old one.
            if (a == Answer::Continue && placesTargets) {
                if (lastPrompt_ == "Change to Ambient Target and press 'Continue'!")
                    qrv_.world().scenario.put("targets.manual", 1);
                if (lastPrompt_ == "Change to Cold Target and press 'Continue'!")
                    qrv_.world().scenario.put("targets.manual", 2);
            }
            if (a == Answer::Continue) send(Command('I', 'A'), 0);
            if (a == Answer::Cancel) send(Command('L', '1'), 0);
        }
        if (m.code == 1 && IsFinalText(m.text)) {
            finished = true;
            step_ = Step::Done;
            // The minimum can only bring the end forward: finishing at 100 s with the defaults
            // gives 102 s instead of 4000 s.
            deadlineNs = std::min(deadlineNs, now + endDelayNs);
        }
        return;
    }
    case Step::Done:
        return;
    }
}

} // namespace abscaltest
