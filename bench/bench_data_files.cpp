// Data file figures:
//   - bytes stored per simulated hour for a typical definition: BRT, MET and HKD records every
//     second, without and with detector-voltage (LV0) recording; once from the writers alone
//     (7 + 7 channels, one IRR) and once from a measurement run on the simulator (radiometer
//     type 3, run for --run-seconds of virtual time and scaled to the hour);
//   - host-observed download throughput of a 1 MB stored file at 115200 baud in both cable
//     modes (a simulated host in the simulator's virtual time), as a fraction of the
//     protocol's own maximum: the bytes of the T2 replies over the line time of the frames
//     that carry them, handshakes included.
//
//   - with --paced QRV: the same download as qrvctl's library sees it against the qrv program
//     paced to wall time over RFC 2217 on loopback.
//
// bench_data_files [--megabytes N] [--run-seconds N] [--paced PATH-TO-QRV]
#include "acq/integration.h"
#include "core/main_loop.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "host/file_transfer_client.h"
#include "host/lib/mdf_builder.h"
#include "host/transport_url.h"
#include "hostlink/host_link.h"
#include "measure/measurement_files.h"
#include "platform/platform_setup.h"
#include "tests/hostlink/link_bench.h"
#include "tests/support/process.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace hostlink_test;

// Fills in by hand the channel state that the record writers work from. Both frequency lists
// ascend and the second starts above the first, so the joined list is in order already: entries 0
// to 6 belong to receiver 1 and 7 to 13 to receiver 2.
void TypicalLayout() {
    const float rx1[] = {22.24f, 23.04f, 23.84f, 25.44f, 26.24f, 27.84f, 31.4f};
    const float rx2[] = {51.26f, 52.28f, 53.86f, 54.94f, 56.66f, 57.3f, 58.0f};
    State.ChannelCountRx1 = State.ChannelCountRx2 = 7;
    for (int c = 0; c < 7; ++c) {
        State.Receiver1Frequencies[c] = State.SortedFrequencies[c] = rx1[c];
        State.Receiver2Frequencies[c] = State.SortedFrequencies[7 + c] = rx2[c];
    }
    State.DistinctChannelCount = 14;
    // Comes after the frequencies and the distinct count are set, as it works on that state.
    SortChannels();
    State.IrrCount = 1;
    State.RadiometerType = 3;
    DataFiles.HkdMask = 0x2F; // position, temperatures, stability, disk, status
    DataFiles.SensorByte = 0;
}

// Adds up the data container and its file list for each kind, so the cost of the list entries is
// part of the stored size.
int64_t ContainerBytes(test::SimInstrument& qrv) {
    int64_t n = 0;
    for (const char* k : {"LV0", "HKD", "MET", "IRT", "BRT", "BLB"})
        for (const char* suffix : {".DAT", ".FN"})
            n += int64_t(qrv.readFile(std::string("QRV/QRVDATA/") + k + "/" + k + suffix).size());
    return n;
}

// Drives the record writers directly, with no measurement running, so the result shows the storage
// cost of the formats alone. A new simulated instrument per call keeps the files of the run
// without LV0 out of the total with it.
void BytesPerHour(bool lv0) {
    test::SimInstrument qrv;
    qrv.world().scenario.put("disk.free_kb", 2000000);
    State.DiskLimitOnClose = 921000;
    CreateDataDirectories();
    TypicalLayout();
    std::strcpy(DataFiles.CurrentFileName, "26121806");
    // The timed span covers opening the files, appending an hour of records and storing them, but
    // not the reading back in ContainerBytes.
    const auto start = std::chrono::steady_clock::now();
    for (int32_t kind : {DATA_KIND_BRT, DATA_KIND_MET, DATA_KIND_HKD})
        BeginDataFile(kind);
    if (lv0) BeginDataFile(DATA_KIND_LV0);
    // Sized for the largest use of such a buffer; the loop below fills the first 15 values and the
    // rest stay zero.
    float values[BLB_DATA_VALUES] = {};
    for (int s = 0; s < 3600; ++s) {
        for (int c = 0; c < 15; ++c)
            values[c] = 200.0f + float((s + c) % 90);
        AppendBrtRecord(values, s, 0);
        AppendMetRecord(values, s, 0);
        AppendHkdRecord(s);
        if (lv0) {
            // The LV0 writer takes no time argument, so the second is passed through the
            // integration state, in step with the other three records.
            Integration.Level0Time = s;
            AppendLv0Record();
        }
    }
    // Moves the finished files into the containers that ContainerBytes reads; counted earlier, the
    // hour's records would be missing from the total.
    StoreOpenDataFiles();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("one hour, BRT + MET + HKD each second%s: %lld bytes stored (%.1f MB per day); "
                "written and stored in %.1f ms\n",
                lv0 ? " + LV0" : "", static_cast<long long>(ContainerBytes(qrv)),
                double(ContainerBytes(qrv)) * 24 / 1e6, seconds * 1000);
}

// Runs the instrument's whole main loop on a generated definition, so the total reflects what a
// real run writes, not just the writers' output. The description is built as JSON, encoded to the
// binary definition and placed in the simulated file system before the main loop starts.
void BytesPerHourOfARun(bool lv0, int seconds) {
    test::SimInstrument qrv(R"({"disk": {"free_kb": 2000000}})");
    qrv.writeMinimalInstallation(3);
    nlohmann::json d = nlohmann::json::parse(R"json({
      "Name": "bench.mdf", "Products": [0, 0, 0, 43, 0, 0, 0, 0, 0, 3, 0, 0, 3],
      "IntegrationTimes": {"HKD": 1, "MET": 1, "BRT": 1}, "DataFileName": "BENCH",
      "UtcFlag": 1, "TerminationMode": 0, "StopMode": 0,
      "StoreData": 1, "AutonomousOperation": 1, "ScanMode": 0, "ConstantAngle": 90.0
    })json");
    d["Duration"] = seconds;
    d["DetectorVoltageRecording"] = lv0 ? 1 : 0;
    const qrvhost::Bytes file = qrvhost::BuildMdfFile(qrvhost::ParseMdfDescription(d));
    qrv.writeFile("QRV/MDF1", std::string(file.begin(), file.end()));
    Batch.MdfCount = 1;
    std::strcpy(Batch.MdfNames[0], "bench.mdf");
    WriteMdfNames();
    bool requested = false, running = false;
    // Plays the operator from within the simulated clock: wait for the end of start-up, request
    // one batch once, note that the measurement runs, then press q when the mode falls back to
    // standby. The running flag is needed because a standby seen before the run would otherwise
    // end the program at once.
    qrv.world().clock.addServiceHook([&] {
        if (qrv.startUpEnd() == 0) return;
        if (!requested) {
            requested = true;
            Batch.BatchRepetitions = 1;
            State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
        }
        if (State.OperatingMode == MODE_RUNNING) running = true;
        if (running && State.OperatingMode == MODE_STANDBY) platform::PushKey('q');
    });
    const auto start = std::chrono::steady_clock::now();
    qrv.runMain();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Scales linearly to an hour: a 600 s run is multiplied by 6, including fixed parts such as
    // the file list entries, so short runs overstate the rate.
    const double perHour = double(ContainerBytes(qrv)) * 3600.0 / double(seconds);
    std::printf("measurement run of %d s (type 3, BRT + MET + HKD%s): %lld bytes stored, "
                "%.0f bytes per hour (%.1f MB per day); %.1f s of wall time\n",
                seconds, lv0 ? " + LV0" : "", static_cast<long long>(ContainerBytes(qrv)), perHour,
                perHour * 24 / 1e6, wall);
}

struct Download : LinkBench {
    explicit Download(test::Cable cable) : LinkBench(cable) {}
    // Hands the command to the simulated host together with the number of replies to expect, then
    // serves both ends until the exchange is complete. The limit is an hour of virtual time; a
    // stalled exchange ends the program, since no rate could be formed from it.
    void exchange(const test::Bytes& command, int replies) {
        peer.sendCommand(command, replies);
        if (!serve(3600 * S)) {
            std::fprintf(stderr, "the exchange did not end\n");
            std::exit(1);
        }
    }
};

// The file list of one file of `size` bytes at offset 0.
std::string OneEntryList(const std::string& name, int32_t size) {
    // Layout: entry count, name length with its terminator, name, zero byte, offset, size. For
    // BIG.BRT that is 4 + 4 + 8 + 4 + 4 = 24 bytes.
    std::string l;
    auto put = [&](int32_t v) {
        // Writes the low byte first, whatever the byte order of the machine running the benchmark.
        for (int i = 0; i < 4; ++i)
            l += char(uint32_t(v) >> (8 * i));
    };
    put(1);
    put(int32_t(name.size() + 1));
    l += name;
    l += '\0';
    put(0);
    put(size);
    return l;
}

// Seeds an installation in a temporary directory, plants the file to download, starts the program
// at real-time speed and fetches the file through the host library. A failed seeding, start or
// transfer returns 0, which the caller prints as 0.0 %.
double PacedThroughput(const std::string& qrv, const std::string& cable, int32_t size) {
    namespace fs = std::filesystem;
    // The process id keeps benchmarks running side by side out of each other's directories.
    const fs::path root =
        fs::temp_directory_path() / ("qrv-bench-files-" + std::to_string(getpid()));
    fs::create_directories(root);
    if (test::Run(qrv, {"--seed", "3", "--root", root.string()}).status != 0) return 0;
    fs::create_directories(root / "QRV/QRVDATA/BRT");
    {
        // The enclosing block closes both streams, so the data is flushed to disk before the
        // instrument process starts.
        std::ofstream data(root / "QRV/QRVDATA/BRT/BRT.DAT", std::ios::binary);
        for (int32_t i = 0; i < size; ++i)
            data.put(char(i * 7));
        std::ofstream list(root / "QRV/QRVDATA/BRT/BRT.FN", std::ios::binary);
        list << OneEntryList("BIG.BRT", size);
    }
    // Port 0 lets the system pick free ports; the program reports the chosen addresses in the two
    // lines awaited below.
    test::ChildProcess instrument(qrv, {"--speed", "realtime", "--console", "none", "--host-link",
                                        "rfc2217://127.0.0.1:0", "--control", "tcp://127.0.0.1:0",
                                        "--cable", cable, "--root", root.string()});
    const std::string line = instrument.waitForLine("host-link ");
    const std::string control = instrument.waitForLine("control ");
    double rate = 0;
    if (!line.empty() && !control.empty()) {
        const std::string controlUrl = control.substr(std::string("control ").size());
        // Waits up to 3000 x 20 ms, about a minute plus the request times, for the mode line, then
        // goes on in either case.
        for (int i = 0; i < 3000; ++i) {
            if (test::TcpRequest(controlUrl, "screen").find("Meas. Status:") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        try {
            const qrvhost::CableMode mode =
                cable == "six" ? qrvhost::CableMode::SixWire : qrvhost::CableMode::TwoWire;
            auto port =
                qrvhost::OpenTransport(line.substr(std::string("host-link ").size()), 115200);
            qrvhost::LinkTimeouts timeouts;
            timeouts.serve = timeouts.reply = std::chrono::seconds(60);
            auto link = qrvhost::MakeFrameLink(mode, *port, timeouts);
            qrvhost::InstrumentClient client(*link, mode);
            // One exchange before the clock starts, so that any remaining start-up delay is not
            // charged to the download.
            client.readTime();
            const auto start = std::chrono::steady_clock::now();
            const qrvhost::Bytes got = qrvhost::DownloadFile(client, 0, "M:BIG.BRT");
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rate = double(got.size()) / seconds;
            std::printf(
                "%s-wire cable, paced, qrvctl's library over RFC 2217: %zu bytes in %.1f s: "
                "%.0f bytes/s\n",
                cable.c_str(), got.size(), seconds, rate);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", cable.c_str(), e.what());
        }
        // Sent after a failed transfer as well, so the instrument is asked to quit before the wait
        // and the removal of its directory.
        test::TcpRequest(controlUrl, "key q");
    }
    instrument.wait(30);
    // With an error code, a failed removal does not throw and the measured rate is still returned.
    std::error_code ec;
    fs::remove_all(root, ec);
    return rate;
}

// The protocol's maximum in bytes/s for the cable (from the simulated download).
double Throughput(test::Cable cable, int32_t size) {
    // Stores the file, opens it with G4, fetches it with T2 blocks and closes it with G5, all in
    // virtual time.
    Download bench(cable);
    bench.qrv.world().scenario.put("disk.free_kb", 2000000);
    CreateDataDirectories();
    std::string content(size_t(size), '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 251);
    StoreDataFile("BIG.BRT", reinterpret_cast<const uint8_t*>(content.data()), size);
    ListDataDirectory();

    const std::string name = "M:BIG.BRT";
    // The G4 data is a zero byte, the name and a terminator, 11 bytes for this name.
    test::Bytes open{0};
    open.insert(open.end(), name.begin(), name.end());
    open.push_back(0);
    // The observed time includes opening the file but not closing it, whereas the line bytes below
    // cover the T2 exchanges alone.
    const uint64_t start = bench.now();
    bench.exchange(Command('G', '4', open), 1);

    // Marks taken after the G4 exchange, so that its frames and handshakes stay out of the
    // maximum.
    const size_t framesBefore = bench.peer.rawFrames.size();
    const size_t handshakesBefore = bench.peer.chunkReplies.size() + bench.peer.repliesSent.size();
    int64_t got = 0, blocks = 0;
    // At 251 bytes a block, 1048576 bytes take 4178 exchanges, the last one carrying 149 bytes.
    while (got < size) {
        bench.exchange(Command('T', '2', {uint8_t(MAX_FRAME_DATA)}), 1);
        got += int64_t(bench.peer.frames.back().size());
        ++blocks;
    }
    const uint64_t end = bench.now();
    bench.exchange(Command('G', '5'), 0);

    // Line bytes of the exchanges: the host's T2 frames, the instrument's reply frames and, on
    // the two-wire cable, the one-byte handshake replies of both sides.
    int64_t lineBytes = blocks * int64_t(test::HostFrame(Command('T', '2', {251})).size());
    for (size_t i = framesBefore; i < bench.peer.rawFrames.size(); ++i)
        lineBytes += int64_t(bench.peer.rawFrames[i].size());
    lineBytes +=
        int64_t(bench.peer.chunkReplies.size() + bench.peer.repliesSent.size() - handshakesBefore);
    // Ten bits on the line per byte. On the six-wire cable a full block costs a 7-byte command and
    // a 255-byte reply, so the maximum is about 251 / 262 x 11520 = 11036 bytes/s.
    const double maximum = double(got) / (double(lineBytes) * 10.0 / 115200.0);
    const double observed = double(got) / (double(end - start) / 1e9);
    std::printf("%s-wire cable: %lld bytes in %.1f s virtual: %.0f bytes/s, protocol maximum "
                "%.0f bytes/s, %.1f %% of it (line 11520 bytes/s)\n",
                cable == test::Cable::SixWire ? "six" : "two", static_cast<long long>(got),
                double(end - start) / 1e9, observed, maximum, 100.0 * observed / maximum);
    // Returns the maximum and not the observed rate, because main uses it as the reference for the
    // paced download.
    return maximum;
}

} // namespace

int main(int argc, char** argv) {
    double megabytes = 1.0;
    int runSeconds = 3600;
    std::string paced;
    // Looks at each argument that has a successor, so an option given last without its value is
    // ignored and the default stays.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--paced") == 0) paced = argv[i + 1];
        if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--run-seconds") == 0) runSeconds = std::atoi(argv[i + 1]);
    }
    BytesPerHour(false);
    BytesPerHour(true);
    BytesPerHourOfARun(false, runSeconds);
    BytesPerHourOfARun(true, runSeconds);
    // Binary megabytes: 1.0 gives 1048576 bytes. The product must fit in 31 bits, so the argument
    // has to stay below 2048.
    const int32_t size = int32_t(megabytes * 1024 * 1024);
    const double six = Throughput(test::Cable::SixWire, size);
    const double two = Throughput(test::Cable::TwoWire, size);
    if (!paced.empty()) {
        // Pairs each cable with its own maximum, since the two-wire handshake bytes lower what
        // that cable can reach.
        for (const auto& [cable, maximum] :
             {std::pair{std::string("six"), six}, std::pair{std::string("two"), two}}) {
            const double rate = PacedThroughput(paced, cable, size);
            std::printf("%s-wire cable, paced: %.1f %% of the protocol maximum\n", cable.c_str(),
                        100.0 * rate / maximum);
        }
    }
    return 0;
}
