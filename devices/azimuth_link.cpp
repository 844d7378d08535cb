// The azimuth controller's line protocol on COM3 and the saved rate it was last found at.
#include "core/config/hardware_config.h"
#include "core/platform/platform.h"
#include "devices/azimuth.h"
#include "hostlink/host_poll.h"
#include "hostlink/serial_port.h"
#include <cstdio>
#include <cstring>

AzimuthState Azimuth;

namespace {

constexpr const char* AZI_BDR_PATH = "C:\\QRV\\AZI.BDR";
constexpr uint8_t LSR_FRAMING_ERROR = 0x08;
// Polls of the transmitter before a character counts as not sent (a UART that never empties).
constexpr int32_t TRANSMIT_POLLS = 100000;

uint8_t LineStatus(uint16_t base) {
    return PortIn(uint16_t(base + UART_LSR));
}

bool SendCharacter(uint16_t base, char c) {
    PortOut(uint16_t(base + UART_DATA), uint8_t(c));
    for (int32_t i = 0; i < TRANSMIT_POLLS; ++i)
        if (LineStatus(base) & LSR_TX_EMPTY) return true;
    return false;
}

// One reply line up to CR into reply; false on silence, a framing error or an overlong line.
bool ReceiveLine(uint16_t base, char* reply) {
    const int32_t limit = HwConfig.PcVersion == 1 ? 500000 : 250000;
    int n = 0;
    for (;;) {
        uint8_t lsr = 0;
        int32_t polls = 0;
        while (!((lsr = LineStatus(base)) & LSR_DATA_READY))
            if (++polls >= limit) return false;
        if (lsr & LSR_FRAMING_ERROR) return false;
        const char c = char(PortIn(uint16_t(base + UART_DATA)));
        if (c == '\r') break;
        if (c == '\n') continue;
        if (n == AZIMUTH_LINE_LENGTH - 1) return false;
        reply[n++] = c;
        reply[n] = '\0';
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

void LoadAzimuthBaudRate() {
    Azimuth.AzimuthBaud = AZIMUTH_DEFAULT_BAUD;
    std::FILE* f = FileOpen(AZI_BDR_PATH, "rb");
    if (!f) return;
    uint8_t b[4];
    const size_t n = std::fread(b, 1, sizeof b, f);
    FileClose(f);
    if (n != sizeof b) return;
    const int32_t rate =
        int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // A rate the port cannot run at would be searched for in vain.
    if (BaudRateDivisor(rate) != 0) Azimuth.AzimuthBaud = rate;
}

void SaveAzimuthBaudRate() {
    std::FILE* f = FileOpen(AZI_BDR_PATH, "w+b");
    if (!f) return;
    const uint32_t v = uint32_t(Azimuth.AzimuthBaud);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, sizeof b, f);
    FileClose(f);
}

int32_t AzimuthExchange(char* line) {
    const uint16_t base = SerialPortBase(AZIMUTH_PORT);
    // What an earlier exchange left unread belongs to no request of this one.
    for (int i = 0; i < 2 * AZIMUTH_LINE_LENGTH && (LineStatus(base) & LSR_DATA_READY); ++i)
        PortIn(uint16_t(base + UART_DATA));
    bool ok = true;
    for (const char* c = line; *c && ok; ++c)
        ok = SendCharacter(base, *c);
    if (ok) ok = SendCharacter(base, '\r');
    char reply[AZIMUTH_LINE_LENGTH] = {};
    if (ok) ok = ReceiveLine(base, reply);
    std::memcpy(line, reply, sizeof reply);
    Azimuth.Answering = ok ? 1 : 0;
    HostPoll();
    return ok ? 1 : 0;
}

int32_t ReadAzimuthRegisterChecked(int32_t reg, int32_t* value) {
    char line[AZIMUTH_LINE_LENGTH];
    std::snprintf(line, sizeof line, "OR:%04X", unsigned(reg) & 0xFFFFu);
    const int32_t ok = AzimuthExchange(line);
    const size_t n = std::strlen(line);
    uint32_t v = 0;
    for (size_t i = n > 8 ? n - 8 : 0; i < n; ++i)
        v = v * 16 + uint32_t(HexDigit(line[i]));
    *value = int32_t(v);
    return ok;
}

int32_t ReadAzimuthRegister(int32_t reg) {
    int32_t value = 0;
    ReadAzimuthRegisterChecked(reg, &value);
    return value;
}

int32_t WriteAzimuthRegister(int32_t reg, int32_t value) {
    char line[AZIMUTH_LINE_LENGTH];
    std::snprintf(line, sizeof line, "OW:%04X:%08X", unsigned(reg) & 0xFFFFu, unsigned(value));
    return AzimuthExchange(line);
}
