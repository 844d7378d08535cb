// Host-observed speed of file transfer and program replacement, against qrv on the simulator
// (paced to real time) over RFC 2217 on loopback at 115200 baud:
//   - upload throughput of a file (default 1 MB) in both cable modes, as a fraction of the
//     protocol's own maximum: 248 file bytes per T1 frame of 255 line bytes at 11520 bytes/s;
//   - the time of a full program update: upload of a signed (stripped) qrv build as QRV.EXE,
//     J4, and the restarted instrument's first B2 answer.
//
// bench_transfer [--qrv PATH] [--size BYTES] [--cable six|two|both] [--no-update]
#include "host/file_transfer_client.h"
#include "host/frame_link.h"
#include "host/instrument_client.h"
#include "host/link_error.h"
#include "host/program_signing.h"
#include "host/transport_url.h"
#include "host/upload_client.h"
#include "tests/support/process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qrvhost;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr double LINE_BYTES_PER_SECOND = 11520.0;
constexpr double FRAME_LINE_BYTES =
    MAX_UPLOAD_BLOCK + 3 + 4; // letter, sub, n; length, kind, S1, S2
// 11520 * 248 / 255 is about 11204 file bytes per second. Only the data frames are counted, so
// replies and pauses on the line lower the measured percentage.
constexpr double PROTOCOL_MAXIMUM = LINE_BYTES_PER_SECOND * MAX_UPLOAD_BLOCK / FRAME_LINE_BYTES;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A seeded installation with qrv running on it.
struct Instrument {
    fs::path root;
    std::unique_ptr<test::ChildProcess> process;
    std::string hostLink, control;

    // Seeding runs to completion before the process starts, since both work on the same root. An
    // empty key leaves out --program-key, as BenchUpload does because it replaces no program.
    Instrument(const std::string& qrv, const std::string& cable, const std::string& key) {
        root =
            fs::temp_directory_path() / ("qrv-bench-transfer-" + std::to_string(getpid()) + cable);
        fs::create_directories(root);
        std::vector<std::string> seed = {"--seed", "3", "--root", root.string()};
        if (!key.empty()) seed.insert(seed.end(), {"--program-key", key});
        if (test::Run(qrv, seed).status != 0) throw LinkError("qrv --seed failed");
        // Real-time pacing makes wall time comparable with the line rate. Port 0 lets the system
        // pick free ports, so the actual addresses have to be read from the process output below.
        process = std::make_unique<test::ChildProcess>(
            qrv, std::vector<std::string>{"--speed", "realtime", "--console", "none", "--host-link",
                                          "rfc2217://127.0.0.1:0", "--control", "tcp://127.0.0.1:0",
                                          "--cable", cable, "--root", root.string()});
        hostLink = process->waitForLine("host-link ").substr(std::string("host-link ").size());
        control = process->waitForLine("control ").substr(std::string("control ").size());
        if (hostLink.empty() || control.empty()) throw LinkError("qrv did not start");
        waitForMainLoop();
    }
    // The order matters: the q key goes out over the control port, the process is waited for, and
    // only then is the directory it was using deleted.
    ~Instrument() {
        test::TcpRequest(control, "key q");
        process->wait(30);
        fs::remove_all(root);
    }
    // Polls the screen text over the control port until the status line shows, so that no host
    // connects earlier. The 3000 tries with 20 ms pauses amount to about 60 s of sleeping.
    void waitForMainLoop() {
        for (int i = 0; i < 3000; ++i) {
            if (test::TcpRequest(control, "screen").find("Meas. Status:") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

// A host connection; reopened after the instrument restarted.
struct Host {
    std::unique_ptr<SerialTransport> port;
    std::unique_ptr<FrameLink> link;
    std::unique_ptr<InstrumentClient> client;

    // The wait applies to both the serve and the reply timeout: 60 s suits an upload, while
    // BenchUpdate passes 2 s to retry quickly.
    Host(const std::string& url, CableMode mode,
         std::chrono::seconds wait = std::chrono::seconds(60)) {
        port = OpenTransport(url, 115200);
        LinkTimeouts timeouts;
        timeouts.serve = timeouts.reply = wait;
        link = MakeFrameLink(mode, *port, timeouts);
        client = std::make_unique<InstrumentClient>(*link, mode);
    }
};

void BenchUpload(const std::string& qrv, const std::string& cable, size_t size) {
    Instrument instrument(qrv, cable, "");
    const CableMode mode = cable == "six" ? CableMode::SixWire : CableMode::TwoWire;
    Host host(instrument.hostLink, mode);
    // One complete exchange before the clock starts keeps connection setup out of the upload time.
    host.client->readTime();
    std::vector<uint8_t> bytes(size);
    // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 but byte 256 is 1793 mod
    // 256 = 1. Shifted or repeated data therefore shows in the comparison.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    const auto start = Clock::now();
    UploadFile(*host.client, DATA_DIRECTORY, "BENCH.DAT", bytes);
    const double seconds = Seconds(Clock::now() - start);
    // Reads the stored file straight from the installation directory, which must happen while the
    // Instrument still exists. It comes after the time is taken, so it does not count.
    const bool same =
        ReadFile((instrument.root / "QRV" / "QRVDATA" / "BENCH.DAT").string()) == bytes;
    // For example, 1000000 bytes in 100 s is 10000 bytes/s, which is 89.3% of the protocol maximum
    // and 86.8% of the line.
    std::printf("%-4s upload of %zu bytes: %.1f s, %.0f bytes/s = %.1f%% of the protocol's "
                "%.0f bytes/s (%.1f%% of the line)%s\n",
                cable.c_str(), size, seconds, double(size) / seconds,
                100.0 * double(size) / seconds / PROTOCOL_MAXIMUM, PROTOCOL_MAXIMUM,
                100.0 * double(size) / seconds / LINE_BYTES_PER_SECOND,
                same ? "" : "  CONTENT DIFFERS");
    std::fflush(stdout);
}

// Signs a build with a fresh key, uploads it to an instrument seeded with the matching
// verification key, resets, then reconnects until a status block arrives.
void BenchUpdate(const std::string& qrv, const std::string& cable) {
    const SigningKey key = GenerateSigningKey();
    const fs::path stripped =
        fs::temp_directory_path() / ("qrv-bench-strip-" + std::to_string(getpid()));
    // strip writes to a separate file, leaving the given binary untouched; if it fails, the
    // unstripped build is used and the upload is larger.
    if (test::Run("/usr/bin/strip", {"-o", stripped.string(), qrv}).status != 0)
        fs::copy_file(qrv, stripped);
    const std::vector<uint8_t> program = SignProgram(key, ReadFile(stripped.string()));
    fs::remove(stripped);
    Instrument instrument(qrv, cable, VerificationKeyText(key).substr(0, 64));
    const CableMode mode = cable == "six" ? CableMode::SixWire : CableMode::TwoWire;
    // Signing and the instrument's first start are already done, so the total covers connecting,
    // upload, reset and restart.
    const auto start = Clock::now();
    double uploaded = 0;
    {
        // This connection lives only in the inner block, so it is closed before the loop below
        // opens new ones.
        Host host(instrument.hostLink, mode);
        host.client->readTime();
        const auto uploadStart = Clock::now();
        // The returned count must equal the full signed size; anything else stops the benchmark
        // before the reset.
        const int64_t kept = UploadFile(*host.client, INSTALL_DIRECTORY, "QRV.EXE", program);
        uploaded = Seconds(Clock::now() - uploadStart);
        if (kept != int64_t(program.size()))
            throw LinkError("the instrument refused the signed program");
        ResetInstrument(*host.client);
    }
    const auto resetAt = Clock::now();
    for (;;) {
        // Each try builds a new Host, and a failure to connect or to get an answer lands in the
        // same handler.
        try {
            // Short waits: a request sent while the instrument sets up its port is lost.
            Host host(instrument.hostLink, mode, std::chrono::seconds(2));
            const StatusBlock status = host.client->readStatus();
            const auto end = Clock::now();
            std::printf(
                "%-4s program update (%zu-byte signed build): %.1f s in all; upload %.1f s, "
                "reset to first B2 answer %.1f s (version %.2f-%d)\n",
                cable.c_str(), program.size(), Seconds(end - start), uploaded,
                Seconds(end - resetAt), status.programVersion, status.programBuild);
            std::fflush(stdout);
            return;
        } catch (const std::exception&) {
            // The limit is checked only after a failed try, so the last one may end somewhat past
            // 300 s.
            if (Seconds(Clock::now() - resetAt) > 300)
                throw LinkError("no B2 answer after the reset");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string qrv = test::QrvBinary(), cable = "both";
    size_t size = 1000000;
    bool update = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value counts only if another argument follows; anything
        // unrecognised is skipped.
        if (arg == "--no-update")
            update = false;
        else if (i + 1 < argc && arg == "--qrv")
            qrv = argv[++i];
        else if (i + 1 < argc && arg == "--size")
            size = size_t(std::atol(argv[++i]));
        else if (i + 1 < argc && arg == "--cable")
            cable = argv[++i];
    }
    for (const std::string c : {"six", "two"}) {
        if (cable != c && cable != "both") continue;
        // A failed upload also skips the update for that cable, but the other cable still gets its
        // turn.
        try {
            BenchUpload(qrv, c, size);
            if (update) BenchUpdate(qrv, c);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", c.c_str(), e.what());
        }
    }
    return 0;
}
