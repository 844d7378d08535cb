// Fuzzes the GPS sentence reader and the ZDA, GLL and GSV field readers. The input is what the
// receiver sends on COM2. Every sentence the reader delivers must be the one the stream holds
// (from '$' to CR, at most 100 characters), within its buffer; the field readers then see it
// as every type, and a GSV cycle is collected as the satellite reading does.
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/gps.h"
#include "hostlink/serial_port.h"
#include "platform/platform_setup.h"
#include "sim/uart16550.h"
#include "sim/world.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A slower bus: a character at 115200 baud lasts 86.8 us, so the reader's waiting loop polls a
// few times per character instead of some ninety. Reading a character takes at most three
// accesses (status not ready, ready, data), 60 us, well inside one character time, so no
// character is lost to an overrun that the real bus would not have.
constexpr uint64_t ACCESS_NS = 20000;

class Receiver : public sim::SerialFarEnd {
  public:
    void byteFromUart(uint8_t, bool, uint64_t) override {}
};

sim::World& TheWorld() {
    static sim::World* world = [] {
        auto* w = new sim::World();
        w->clock.setSpeed(sim::Speed::Fast);
        w->bus.setAccessNs(ACCESS_NS);
        platform::Options options;
        static const std::string root =
            (std::filesystem::temp_directory_path() / "qrv-fuzz-gps-root").string();
        std::filesystem::create_directories(root + "/QRV");
        options.root = root;
        options.backend = platform::Backend::Sim;
        options.console = platform::ConsoleMode::None;
        platform::Configure(options);
        platform::AttachWorld(w);
        return w;
    }();
    return *world;
}

// The sentences a reader must take from the stream, without waiting for more than it holds.
std::vector<std::string> SentencesIn(const uint8_t* data, size_t size) {
    std::vector<std::string> sentences;
    size_t at = 0;
    for (;;) {
        while (at < size && data[at] != '$')
            ++at;
        if (at == size) return sentences;
        ++at;
        std::string s;
        while (at < size && data[at] != '\r' && s.size() < size_t(GPS_SENTENCE_CHARS))
            s.push_back(char(data[at++]));
        if (s.size() < size_t(GPS_SENTENCE_CHARS) && at == size) return sentences; // cut off
        if (s.size() < size_t(GPS_SENTENCE_CHARS)) ++at;                           // the CR
        sentences.push_back(s.substr(0, s.find('\0')));
    }
}

void Fail(const char* what, const std::string& sentence) {
    std::fprintf(stderr, "%s: [%s]\n", what, sentence.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    sim::World& world = TheWorld();
    ResetProgramState();
    HwConfig.PcVersion = 1;
    InitSerialPort(2, 115200);
    Receiver receiver;
    sim::Uart16550& uart = world.uart(2);
    uart.attachFarEnd(&receiver);
    uart.sendToUart(input, size);
    GsvCycle cycle;
    for (const std::string& expected : SentencesIn(input, size)) {
        if (!ReadGpsSentence()) Fail("no sentence", expected);
        if (Gps.SentenceLength > GPS_SENTENCE_CHARS || Gps.Sentence[Gps.SentenceLength] != '\0' ||
            expected != Gps.Sentence)
            Fail("wrong sentence", expected);
        GpsTime t;
        if (ParseZda(Gps.Sentence, &t) && (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 ||
                                           t.Hour > 23 || t.Yy < 1 || t.Yy > 99))
            Fail("impossible time", expected);
        float lat = 0.0f, lon = 0.0f;
        if (ParseGll(Gps.Sentence, &lat, &lon) == 1 && !(std::isfinite(lat) && std::isfinite(lon)))
            Fail("position not a number", expected);
        SentenceAccepted("ZDA");
        SentenceAccepted("GLL");
        if (SentenceAccepted("GSV")) {
            AddGsvMessage(&cycle, Gps.Sentence, SentenceHasChecksum());
            if (GsvCycleComplete(cycle)) {
                int32_t prn[MAX_SATELLITES];
                float elevation[MAX_SATELLITES], azimuth[MAX_SATELLITES];
                const int32_t n =
                    GsvCycleSatellites(cycle, prn, elevation, azimuth, MAX_SATELLITES);
                if (n < 0 || n > MAX_SATELLITES) Fail("satellite count", expected);
                for (int32_t i = 0; i < n; ++i)
                    if (prn[i] < 1 || prn[i] > 99 || !std::isfinite(elevation[i]) ||
                        !std::isfinite(azimuth[i]))
                        Fail("satellite", expected);
                cycle = GsvCycle{};
            }
        }
    }
    uart.attachFarEnd(nullptr);
    uart.purgeToUart();
    while (PortIn(SerialPortBase(2) + UART_LSR) & LSR_DATA_READY)
        PortIn(SerialPortBase(2) + UART_DATA);
    return 0;
}
