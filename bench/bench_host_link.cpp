// Host-observed speed of the host link, measured against qrv on the simulator (paced to real
// time) over RFC 2217 on loopback, for both cables at 115200 baud:
//   - the time of one A3 exchange (command frame, reply frame) as the host sees it;
//   - the throughput of repeated long replies as a fraction of the line's 11520 bytes/s.
// The long reply is a 251-byte download block (G4 + T2) when the instrument answers G4, else
// the status block (B2).
//
// bench_host_link [--qrv PATH] [--count N] [--cable six|two|both]
#include "host/frame_link.h"
#include "host/instrument_client.h"
#include "host/link_error.h"
#include "host/transport_url.h"
#include "tests/support/process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qrvhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double LINE_BYTES_PER_SECOND = 11520.0; // 115200 baud, 10 bits per byte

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

void BenchCable(const std::string& qrv, const std::string& cable, int count) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qrv-bench-" + std::to_string(getpid()) + cable);
    std::filesystem::create_directories(root);
    if (test::Run(qrv, {"--seed", "3", "--root", root.string()}).status != 0) {
        std::fprintf(stderr, "qrv --seed failed\n");
        return;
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
    // Bytes sent before the instrument has programmed its port are lost on a two-wire link, so
    // the host begins once start-up has reached the mode line.
    const std::string controlUrl = control.substr(std::string("control ").size());
    for (int i = 0; i < 3000; ++i) {
        if (test::TcpRequest(controlUrl, "screen").find("Meas. Status:") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const CableMode mode = cable == "six" ? CableMode::SixWire : CableMode::TwoWire;
    try {
        auto port = OpenTransport(line.substr(std::string("host-link ").size()), 115200);
        LinkTimeouts timeouts;
        timeouts.serve = timeouts.reply = std::chrono::seconds(60);
        auto link = MakeFrameLink(mode, *port, timeouts);
        InstrumentClient client(*link, mode);
        client.readTime(); // waits out the start-up

        std::vector<double> a3;
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            client.readTime();
            a3.push_back(Seconds(Clock::now() - start) * 1000.0);
        }
        const Stats s = Summarise(a3);
        std::printf("%-4s A3 exchange (ms): median %.2f  p90 %.2f  mean %.2f  min %.2f  max %.2f"
                    "  (%d exchanges)\n",
                    cable.c_str(), s.median, s.p90, s.mean, s.min, s.max, count);

        // The long reply: a download block when G4 is answered, else the status block.
        std::string what = "B2 status block";
        std::function<Bytes()> longReply = [&]() { return client.request('B', '2'); };
        {
            LinkTimeouts quick = timeouts;
            quick.reply = std::chrono::seconds(3);
            auto probe = MakeFrameLink(mode, *port, quick);
            InstrumentClient prober(*probe, mode);
            const Bytes open = {1, 'Q', 'R', 'V', '.', 'C', 'F', 'G', 0};
            try {
                prober.request('G', '4', open, ReplyKind::Frame);
                what = "T2 download block of 251 bytes";
                longReply = [&, open]() {
                    const Bytes n = {251};
                    Bytes block = client.request('T', '2', n, ReplyKind::Frame);
                    if (block.size() < 251) client.request('G', '4', open, ReplyKind::Frame);
                    return block;
                };
            } catch (const LinkError&) {
                // no download yet: the status block it is
            }
        }
        size_t bytes = 0;
        std::vector<double> each;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const auto t0 = Clock::now();
            bytes += longReply().size();
            each.push_back(Seconds(Clock::now() - t0) * 1000.0);
        }
        const double total = Seconds(Clock::now() - start);
        const Stats r = Summarise(each);
        std::printf("%-4s %s: %zu bytes per reply, median %.2f ms per request; %.0f reply bytes/s"
                    " = %.1f%% of the line's 11520 bytes/s\n",
                    cable.c_str(), what.c_str(), bytes / size_t(count), r.median,
                    double(bytes) / total, 100.0 * double(bytes) / total / LINE_BYTES_PER_SECOND);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", cable.c_str(), e.what());
    }
    test::TcpRequest(control.substr(std::string("control ").size()), "key q");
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
