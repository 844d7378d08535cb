/*
 * Couples the instrument's program and a scripted host through one hook on the virtual clock.
 * Commands, uploads and test actions wait as jobs in a single queue; service(), called from the
 * clock while run() has the program going, finishes the job in flight, hands its reply to the
 * callback and then starts the next. Polls enter the same queue, but only when it is empty, so
 * they never overtake a queued command. Callbacks therefore run inside the simulation and may
 * queue further jobs. The free functions build batch definitions and read back the stored data
 * files.
 */
#include "tests/support/run_bench.h"
#include "app/command_line.h"
#include "app/run_program.h"
#include "host/lib/mdf_upload_client.h"
#include "host/link_error.h"
#include "host/status_block.h"
#include "platform/platform_setup.h"

#include <gtest/gtest.h>

namespace runtest {

namespace {

// A single-frame message goes out as it is; any other kind is split, and each segment travels as a
// frame of its own.
std::vector<Bytes> FramesOf(const qrvhost::LinkMessage& m) {
    if (m.kind == qrvhost::LinkMessage::Kind::Frame) return {m.data};
    std::vector<Bytes> frames;
    for (const qrvhost::Bytes& segment : qrvhost::SplitIntoSegments(m.data))
        frames.push_back(segment);
    return frames;
}

// The value follows the two letters with its low byte first: 300 (0x012C) gives 2C 01 00 00, and
// -1 gives four FF bytes.
Bytes Int32Command(char letter, char sub, int32_t v) {
    const auto u = uint32_t(v);
    return {uint8_t(letter), uint8_t(sub),     uint8_t(u),
            uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

} // namespace

RunBench::RunBench(const std::string& scenario, test::Cable cable)
    : qrv(scenario), peer(qrv.world(), cable) {
    CommandLine cl;
    cl.seedType = 3;
    EXPECT_EQ(SeedDemoInstallation(cl), 0);
    qrv.world().clock.addServiceHook([this] { service(); });
    // Queued ahead of anything a test adds, because pollOnce() decodes with the context this reply
    // fills in.
    command({'B', '2'}, Reply::Segmented, [this](const Bytes& reply) {
        try {
            context = qrvhost::PollContextFromStatus(qrvhost::DecodeStatusBlock(reply),
                                                     qrvhost::InstrumentRole::Master);
        } catch (const qrvhost::DecodeError& e) {
            decodeErrors.push_back(std::string("B2: ") + e.what());
        }
    });
}

RunBench::~RunBench() = default;

void RunBench::command(const Bytes& data, Reply reply, std::function<void(const Bytes&)> onReply) {
    Job job;
    job.frames = {data};
    job.reply = reply;
    job.onReply = std::move(onReply);
    jobs_.push_back(std::move(job));
}

// The job carries no frames; service() recognises it by its action and runs it without involving
// the peer.
void RunBench::then(std::function<void()> action) {
    Job job;
    job.action = std::move(action);
    jobs_.push_back(std::move(job));
}

void RunBench::upload(const qrvhost::MdfBatchDescription& batch) {
    for (const qrvhost::LinkMessage& m : qrvhost::BuildJ7Upload(batch)) {
        Job job;
        job.frames = FramesOf(m);
        jobs_.push_back(std::move(job));
    }
    // F7 and the segments of its name list share one job, so no other job can come between them.
    Job names;
    names.frames = {{'F', '7'}};
    for (const qrvhost::Bytes& segment :
         qrvhost::SplitIntoSegments(qrvhost::BuildBatchNames(batch)))
        names.frames.push_back(segment);
    jobs_.push_back(std::move(names));
    command(Int32Command('J', '9', batch.BatchRepetitions), Reply::None);
}

// Looks only at the oldest frame or message, so it relies on service() clearing peer.frames after
// each job. A job without a reply is done once the peer has nothing left to do.
bool RunBench::replyArrived(const Job& job, Bytes* reply) {
    switch (job.reply) {
    case Reply::None:
        return peer.idle();
    case Reply::Frame:
        if (peer.frames.empty()) return false;
        *reply = peer.frames.front();
        return true;
    case Reply::Segmented: {
        const auto messages = peer.segmentedMessages();
        if (messages.empty()) return false;
        *reply = messages.front();
        return true;
    }
    }
    return false;
}

void RunBench::pollOnce() {
    command({'A', '2'}, Reply::Segmented, [this](const Bytes& reply) {
        // sentAt_ is read when the reply arrives, by which time service() has set it for this very
        // poll.
        Received r{now(), rtc(), {}, now() - sentAt_};
        try {
            r.poll = qrvhost::DecodePollMessage(reply, context);
        } catch (const qrvhost::DecodeError& e) {
            // An undecodable poll is only recorded: it reaches neither polls, onPoll nor the end
            // condition.
            decodeErrors.push_back(e.what());
            return;
        }
        polls.push_back(r);
        if (onPoll) onPoll(r);
        if (done_ && !keyQueued_ && done_(r)) {
            keyQueued_ = true;
            pressKey('q');
        }
    });
}

void RunBench::service() {
    if (powerCutAt_ != 0 && now() >= powerCutAt_) {
        // Cleared before the reset, since the time stays past the mark and the cut would otherwise
        // repeat at every later call.
        powerCutAt_ = 0;
        qrv.world().requestReset();
        return;
    }
    // Shares keyQueued_ with pollOnce(), so 'q' is pressed once whichever condition comes first.
    if (limitNs_ != 0 && now() > limitNs_ && !keyQueued_) {
        keyQueued_ = true;
        pressKey('q');
    }
    // The host stays silent until start-up has finished, while the power cut and the time limit
    // above already apply.
    if (qrv.startUpEnd() == 0) return;
    if (busy_) {
        Bytes reply;
        if (!replyArrived(jobs_.front(), &reply)) return;
        // Taken off the queue and marked finished before the callback runs, because the callback
        // may queue new jobs.
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        peer.frames.clear();
        busy_ = false;
        if (job.onReply) job.onReply(reply);
    }
    if (!peer.idle()) return;
    if (jobs_.empty() && polling_ && now() >= nextPoll_) {
        // Counted from now rather than from the missed due time: a poll due at 10 s but sent at
        // 12.4 s puts the next at 13.4 s, with no burst to catch up.
        nextPoll_ = now() + S;
        pollOnce();
    }
    while (!jobs_.empty() && jobs_.front().action) {
        auto action = std::move(jobs_.front().action);
        jobs_.pop_front();
        action();
    }
    if (jobs_.empty()) return;
    for (const Bytes& frame : jobs_.front().frames)
        peer.sendData(frame);
    sentAt_ = now();
    busy_ = true;
}

int RunBench::run(std::function<bool(const Received&)> done, uint64_t limit) {
    done_ = std::move(done);
    // The limit counts from this call and spans any restarts within runMain().
    limitNs_ = now() + limit;
    const int status = qrv.runMain();
    ended = true;
    return status;
}

qrvhost::MdfDescription ConstantAngleDefinition(int duration, const std::string& extra) {
    std::string json = R"({"Products": [0, 0, 0, 46, 0, 0, 0, 0, 0, 3, 3, 0, 3],
        "IntegrationTimes": {"HKD": 1, "MET": 1, "IRR": 1, "BRT": 1},
        "DataFileName": "ZENITH", "StoreData": 1, "ScanMode": 0, "ConstantAngle": 90.0,
        "Duration": )" +
                       std::to_string(duration);
    // Appended last because the JSON parser keeps the last of duplicate keys; `extra` is bare
    // members without braces or a leading comma.
    if (!extra.empty()) json += ", " + extra;
    json += "}";
    return qrvhost::ParseMdfDescription(nlohmann::json::parse(json));
}

// The .FN list holds a count, then per file a name length, the name and eight bytes that begin
// with the offset into .DAT; the record count sits four bytes past that offset. With a 12-byte
// name the first entry starts at 4, its offset at 20 and the next entry at 28. An absent list
// reads as count -1 and yields no files.
std::vector<StoredFile> StoredFiles(const std::string& root, const std::string& kind) {
    const std::string list = test::ReadHostFile(root + "/QRV/QRVDATA/" + kind + "/" + kind + ".FN");
    const std::string data =
        test::ReadHostFile(root + "/QRV/QRVDATA/" + kind + "/" + kind + ".DAT");
    auto int32At = [](const std::string& b, size_t at) {
        if (at + 4 > b.size()) return int32_t(-1);
        return int32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
                       uint32_t(uint8_t(b[at + 3])) << 24);
    };
    std::vector<StoredFile> files;
    const int32_t count = int32At(list, 0);
    size_t at = 4;
    for (int32_t i = 0; i < count && at < list.size(); ++i) {
        const int32_t length = int32At(list, at);
        // A length that is not positive or an entry running past the end stops the reading; the
        // files found so far are kept.
        if (length <= 0 || at + 4 + size_t(length) + 8 > list.size()) break;
        std::string name = list.substr(at + 4, size_t(length));
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        const int32_t offset = int32At(list, at + 4 + size_t(length));
        files.push_back({name, int32At(data, size_t(offset) + 4)});
        at += 4 + size_t(length) + 8;
    }
    return files;
}

qrvhost::MdfBatchDescription MakeBatch(std::vector<qrvhost::MdfDescription> definitions,
                                       int repetitions) {
    qrvhost::MdfBatchDescription batch;
    batch.BatchFileName = "test.bat";
    batch.BatchRepetitions = repetitions;
    batch.Definitions = std::move(definitions);
    return batch;
}

} // namespace runtest
