// Host-observed speed of the host link, measured against qrv on the simulator (paced to real
// time) over RFC 2217 on loopback, for both cables at 115200 baud:
//   - the time of one A3 exchange (command frame, reply frame) as the host sees it;
//   - the throughput of a download (T2 blocks of 251 bytes of an open file) and of an upload
//     (T1 blocks of 248 bytes), each as a fraction of the line's 11520 bytes/s and of the
//     protocol's own maximum for the cable: the line time of every byte the protocol puts on
//     the line for a block, plus the waits of the instrument that the protocol mandates, with
//     a host that answers at once (the maximum and its parts are printed);
//   - where the time of each exchange goes: the line busy with bytes, and the idle line by
//     cause (the instrument's own steps, its reaction to the host, the host's round trip with
//     the host's own reaction measured here, the simulator's endpoint), from the simulator's
//     link timing (control channel: link-timing);
//   - the peak resident memory of the qrv process.
//
// bench_host_link [--qrv PATH] [--count N] [--cable six|two|both]
#include "host/frame_codec.h"
#include "host/frame_link.h"
#include "host/instrument_client.h"
#include "host/link_error.h"
#include "host/transport_url.h"
#include "host/two_wire_link.h"
#include "host/upload_client.h"
#include "tests/support/process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qrvhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double BAUD = 115200.0;
constexpr double LINE_BYTES_PER_SECOND = BAUD / 10.0; // 10 bits per byte
constexpr double BYTE_US = 1e6 / LINE_BYTES_PER_SECOND;
// One port access of the instrument (the simulated ISA bus cycle).
constexpr double ACCESS_US = 1.0;

// VmHWM of a running process, from /proc; 0 when it cannot be read.
double PeakResidentMb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

struct Stats {
    double median = 0, p90 = 0, mean = 0, min = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p90 = v[std::min(v.size() - 1, v.size() * 9 / 10)];
    s.min = v.front();
    s.max = v.back();
    for (double x : v)
        s.mean += x;
    s.mean /= double(v.size());
    return s;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The host's own reaction: from the input that made it act (the last one taken in before the
// action) to its next output.
class ReactionTimer : public SerialTransport {
  public:
    explicit ReactionTimer(SerialTransport& port) : port_(port) {}
    void write(std::span<const uint8_t> bytes) override {
        acted();
        port_.write(bytes);
    }
    size_t read(std::span<uint8_t> out) override { return port_.read(out); }
    bool waitEvent(SteadyClock::time_point deadline) override {
        const bool event = port_.waitEvent(deadline);
        if (event) {
            lastInput_ = Clock::now();
            waiting_ = true;
        }
        return event;
    }
    ModemLines lines() const override { return port_.lines(); }
    void setRts(bool on) override {
        acted();
        port_.setRts(on);
    }
    void setDtr(bool on) override {
        acted();
        port_.setDtr(on);
    }
    void setBaudRate(int rate) override { port_.setBaudRate(rate); }
    int baudRate() const override { return port_.baudRate(); }
    void discardInput() override { port_.discardInput(); }

    void reset() {
        seconds_ = 0;
        waiting_ = false;
    }
    double seconds() const { return seconds_; }

  private:
    void acted() {
        if (waiting_) seconds_ += Seconds(Clock::now() - lastInput_);
        waiting_ = false;
    }
    SerialTransport& port_;
    Clock::time_point lastInput_;
    bool waiting_ = false;
    double seconds_ = 0;
};

// The simulator's link timing: name=value words.
std::map<std::string, double> ParseWords(const std::string& reply) {
    std::map<std::string, double> words;
    std::istringstream in(reply);
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) words[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
    }
    return words;
}

// One named part of the protocol's maximum, per block.
struct Part {
    std::string name;
    double us;
};

// The protocol's own maximum for one block: every byte it puts on the line, and the waits of
// the instrument it mandates, with a host that answers at once (its line changes and bytes
// follow the instrument's without delay). The instrument's steps are counted in port accesses.
std::vector<Part> ProtocolMaximum(bool six, bool download) {
    const int block = download ? int(MAX_FRAME_DATA) : int(MAX_UPLOAD_BLOCK);
    // The command frame: letter, sub-command, n (and the upload's bytes); the reply frame.
    const int commandFrame = 3 + (download ? 0 : block) + 4;
    const int replyFrame = download ? block + 4 : 0;
    auto chunks = [](int frame) { return (frame + int(TWO_WIRE_CHUNK) - 1) / int(TWO_WIRE_CHUNK); };
    std::vector<Part> parts;
    char text[200];
    std::snprintf(text, sizeof text, "command frame %d bytes", commandFrame);
    parts.push_back({text, commandFrame * BYTE_US});
    if (replyFrame) {
        std::snprintf(text, sizeof text, "reply frame %d bytes", replyFrame);
        parts.push_back({text, replyFrame * BYTE_US});
    }
    if (six) {
        // Host bytes: each waits for the instrument's acknowledgement. Its receive loop passes
        // modem and line status (2 accesses; on average half a pass before it sees the byte),
        // then reads the byte and toggles RTS (read and write of the modem control).
        std::snprintf(text, sizeof text, "acknowledgement of each of the %d command bytes",
                      commandFrame);
        parts.push_back({text, commandFrame * 4.0 * ACCESS_US});
        if (replyFrame) {
            // PutByteWait: the status poll that finds the transmitter empty comes up to one
            // access after the stop bit, then the next byte is written.
            const double gap = std::ceil(BYTE_US / ACCESS_US) * ACCESS_US + ACCESS_US - BYTE_US;
            std::snprintf(text, sizeof text, "PutByteWait between the %d reply bytes", replyFrame);
            parts.push_back({text, (replyFrame - 1) * gap});
        }
        // Handshake: each line change of the instrument is a read and write of its modem
        // control, and each answer of the host is seen by the next status poll (3 accesses).
        // Receiving: ready, start, accepted, confirmed (and the host's request seen by the
        // poll); sending: request, framing, end, the verdict seen and confirmed.
        const int steps = 5 + (replyFrame ? 6 : 0);
        std::snprintf(text, sizeof text, "%d handshake steps of the instrument", steps);
        parts.push_back({text, steps * 3.0 * ACCESS_US});
    } else {
        // Every chunk of up to 14 bytes (the length byte counts in the first) is answered with
        // one byte.
        const int receiveChunks = chunks(commandFrame);
        std::snprintf(text, sizeof text, "answers to the %d chunks of the command", receiveChunks);
        parts.push_back({text, receiveChunks * BYTE_US});
        // After a chunk the instrument takes the last byte (status poll, read), resets its
        // FIFOs (3 writes) and writes its answer.
        std::snprintf(text, sizeof text, "instrument's turnaround after each command chunk");
        parts.push_back({text, receiveChunks * 6.0 * ACCESS_US});
        if (replyFrame) {
            const int replyChunks = chunks(replyFrame);
            std::snprintf(text, sizeof text, "host's answers to the %d chunks of the reply",
                          replyChunks);
            parts.push_back({text, replyChunks * BYTE_US});
            // The answer is seen by a status poll and read; the next chunk's first write.
            std::snprintf(text, sizeof text, "instrument's turnaround after each reply chunk");
            parts.push_back({text, replyChunks * 2.5 * ACCESS_US + 4.0 * ACCESS_US});
        }
    }
    return parts;
}

double Sum(const std::vector<Part>& parts) {
    double us = 0;
    for (const Part& p : parts)
        us += p.us;
    return us;
}

struct Session {
    std::string control;
    std::unique_ptr<SerialTransport> port;
    std::unique_ptr<ReactionTimer> timer;
    std::unique_ptr<FrameLink> link;
    std::unique_ptr<InstrumentClient> client;
};

// Runs `count` exchanges of one block each between a start and a report of the link timing,
// and prints the throughput against the line and the protocol's maximum, and the breakdown.
void Measure(Session& s, const std::string& cable, bool download, int count,
             const std::function<size_t()>& exchange) {
    const std::vector<Part> maximum = ProtocolMaximum(cable == "six", download);
    const double maxUs = Sum(maximum);
    const int block = download ? int(MAX_FRAME_DATA) : int(MAX_UPLOAD_BLOCK);
    const double maxRate = block / (maxUs * 1e-6);

    test::TcpRequest(s.control, "link-timing start");
    s.timer->reset();
    size_t bytes = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        bytes += exchange();
    const double total = Seconds(Clock::now() - start);
    const double hostReaction = s.timer->seconds();
    const std::string report = test::TcpRequest(s.control, "link-timing report");
    test::TcpRequest(s.control, "link-timing stop");

    const double rate = double(bytes) / total;
    const char* what = download ? "download" : "upload";
    std::printf("%-4s %s of %d %s blocks of %d bytes: %.0f bytes/s = %.1f%% of the line's %.0f "
                "bytes/s = %.1f%% of the protocol's maximum %.0f bytes/s\n",
                cable.c_str(), what, count, download ? "T2" : "T1", block, rate,
                100.0 * rate / LINE_BYTES_PER_SECOND, LINE_BYTES_PER_SECOND, 100.0 * rate / maxRate,
                maxRate);
    std::printf("%-4s   maximum per block %.2f ms:", cable.c_str(), maxUs / 1000.0);
    for (size_t i = 0; i < maximum.size(); ++i)
        std::printf("%s %s %.3f", i ? ";" : "", maximum[i].name.c_str(), maximum[i].us / 1000.0);
    std::printf(" (byte time %.2f us, port access %.0f us; the host's line changes and bytes "
                "follow at once)\n",
                BYTE_US, ACCESS_US);

    const auto w = ParseWords(report);
    if (report.rfind("ok", 0) != 0 || w.count("window_ns") == 0) {
        std::printf("%-4s   no link timing: %s\n", cable.c_str(), report.c_str());
        return;
    }
    const double perBlock = 1e-6 / count; // ns in all to ms per block
    auto ms = [&](const char* name) { return w.at(name) * perBlock; };
    const double host = ms("host_ns");
    const double reaction = std::min(host, hostReaction * 1000.0 / count);
    std::printf("%-4s   per block %.2f ms (host's clock %.2f ms): line busy %.2f; idle %.2f = "
                "instrument between its bytes %.3f, its handshake and command steps %.3f, its "
                "reaction to the host %.3f; host round trip %.3f (the host's own reaction %.3f, "
                "RFC 2217 transport %.3f); simulator's endpoint service %.3f\n",
                cable.c_str(), ms("window_ns"), total * 1000.0 / count, ms("busy_ns"),
                ms("window_ns") - ms("busy_ns"), ms("instrument_between_bytes_ns"),
                ms("instrument_steps_ns"), ms("instrument_reaction_ns"), host, reaction,
                host - reaction, ms("endpoint_ns"));
    std::printf("%-4s   per block: %.1f instrument bytes, %.1f host bytes, %.1f instrument line "
                "changes, %.1f host line changes\n",
                cable.c_str(), w.at("instrument_bytes") / count, w.at("host_bytes") / count,
                w.at("instrument_line_changes") / count, w.at("host_line_changes") / count);
    std::fflush(stdout);
}

void BenchCable(const std::string& qrv, const std::string& cable, int count) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qrv-bench-" + std::to_string(getpid()) + cable);
    std::filesystem::create_directories(root);
    if (test::Run(qrv, {"--seed", "3", "--root", root.string()}).status != 0) {
        std::fprintf(stderr, "qrv --seed failed\n");
        return;
    }
    // The file to download: whole blocks.
    std::vector<uint8_t> content(size_t(count) * MAX_FRAME_DATA);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7 + i / 251);
    std::filesystem::create_directories(root / "QRV" / "QRVDATA");
    {
        std::ofstream out(root / "QRV" / "QRVDATA" / "BENCH.DAT", std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    }
    test::ChildProcess instrument(qrv, {"--speed", "realtime", "--console", "none", "--host-link",
                                        "rfc2217://127.0.0.1:0", "--control", "tcp://127.0.0.1:0",
                                        "--cable", cable, "--root", root.string()});
    const std::string line = instrument.waitForLine("host-link ");
    const std::string control = instrument.waitForLine("control ");
    if (line.empty() || control.empty()) {
        std::fprintf(stderr, "qrv did not start: %s\n", instrument.errors().c_str());
        return;
    }
    Session s;
    s.control = control.substr(std::string("control ").size());
    // Bytes sent before the instrument has programmed its port are lost on a two-wire link, so
    // the host begins once start-up has reached the mode line.
    for (int i = 0; i < 3000; ++i) {
        if (test::TcpRequest(s.control, "screen").find("Meas. Status:") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const CableMode mode = cable == "six" ? CableMode::SixWire : CableMode::TwoWire;
    try {
        s.port = OpenTransport(line.substr(std::string("host-link ").size()), int(BAUD));
        s.timer = std::make_unique<ReactionTimer>(*s.port);
        LinkTimeouts timeouts;
        timeouts.serve = timeouts.reply = std::chrono::seconds(60);
        s.link = MakeFrameLink(mode, *s.timer, timeouts);
        s.client = std::make_unique<InstrumentClient>(*s.link, mode);
        InstrumentClient& client = *s.client;
        client.readTime(); // waits out the start-up

        std::vector<double> a3;
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            client.readTime();
            a3.push_back(Seconds(Clock::now() - start) * 1000.0);
        }
        const Stats st = Summarise(a3);
        std::printf("%-4s A3 exchange (ms): median %.2f  p90 %.2f  mean %.2f  min %.2f  max %.2f"
                    "  (%d exchanges)\n",
                    cable.c_str(), st.median, st.p90, st.mean, st.min, st.max, count);

        // Download: the open file's blocks, one T2 each.
        const Bytes name = {0, 'B', 'E', 'N', 'C', 'H', '.', 'D', 'A', 'T', 0};
        client.request('G', '4', name, ReplyKind::Frame);
        // G4 stops the standby housekeeping, but a detector cycle under way goes on to its end
        // (about 0.2 s, polling the host once per sweep); the measurement begins after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Bytes got;
        Measure(s, cable, true, count, [&]() {
            const uint8_t n = uint8_t(MAX_FRAME_DATA);
            const Bytes b = client.request('T', '2', {&n, 1}, ReplyKind::Frame);
            got.insert(got.end(), b.begin(), b.end());
            return b.size();
        });
        client.request('G', '5', {}, ReplyKind::None);
        if (got != content) std::printf("%-4s   DOWNLOADED CONTENT DIFFERS\n", cable.c_str());

        // Upload: T1 blocks of the same content into a new file.
        const Bytes target = {0, 'B', 'E', 'N', 'C', 'H', 'U', 'P', '.', 'D', 'A', 'T', 0};
        client.request('C', '2', target, ReplyKind::None);
        size_t at = 0;
        Measure(s, cable, false, count, [&]() {
            Bytes p(1 + MAX_UPLOAD_BLOCK);
            p[0] = uint8_t(MAX_UPLOAD_BLOCK);
            for (size_t i = 0; i < MAX_UPLOAD_BLOCK; ++i)
                p[1 + i] = content[(at + i) % content.size()];
            at += MAX_UPLOAD_BLOCK;
            client.request('T', '1', p, ReplyKind::None);
            return MAX_UPLOAD_BLOCK;
        });
        client.request('C', '1', Bytes{1}, ReplyKind::None);
        // A request with a reply: the instrument has completed the upload before it answers.
        RemoteFileSize(client, 0, "BENCHUP.DAT");
        std::ifstream in(root / "QRV" / "QRVDATA" / "BENCHUP.DAT", std::ios::binary);
        const std::vector<uint8_t> uploaded((std::istreambuf_iterator<char>(in)), {});
        bool same = uploaded.size() == at;
        for (size_t i = 0; same && i < at; ++i)
            same = uploaded[i] == content[i % content.size()];
        if (!same) std::printf("%-4s   UPLOADED CONTENT DIFFERS\n", cable.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", cable.c_str(), e.what());
    }
    std::printf("%-4s qrv peak resident memory: %.1f MB\n", cable.c_str(),
                PeakResidentMb(instrument.pid()));
    test::TcpRequest(s.control, "key q");
    instrument.wait(30);
    std::filesystem::remove_all(root);
}

} // namespace

int main(int argc, char** argv) {
    std::string qrv = test::QrvBinary(), cable = "both";
    int count = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--qrv")
            qrv = argv[i + 1];
        else if (arg == "--count")
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (arg == "--cable")
            cable = argv[i + 1];
    }
    if (cable == "six" || cable == "both") BenchCable(qrv, "six", count);
    if (cable == "two" || cable == "both") BenchCable(qrv, "two", count);
    return 0;
}
