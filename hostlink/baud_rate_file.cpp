// BAUDRATE.DAT: one little-endian int32, the host link's baud rate.
#include "core/platform/platform.h"
#include "core/state.h"
#include "hostlink/serial_port.h"
#include "hostlink/wire_values.h"
#include <cstdio>

namespace {
constexpr const char* BAUDRATE_DAT_PATH = "C:\\QRV\\BAUDRATE.DAT";
}

void SaveBaudRate() {
    std::FILE* f = FileOpen(BAUDRATE_DAT_PATH, "w+b");
    if (!f) return;
    uint8_t bytes[4];
    int32_t position = 0;
    PutInt32(bytes, &position, State.HostBaudRate);
    std::fwrite(bytes, 1, sizeof bytes, f);
    FileClose(f);
}

// A short file or a rate the port cannot run at leaves the current rate.
void LoadBaudRate() {
    std::FILE* f = FileOpen(BAUDRATE_DAT_PATH, "rb");
    if (!f) return;
    uint8_t bytes[4];
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    FileClose(f);
    if (n != sizeof bytes) return;
    const int32_t rate = GetInt32(bytes, 0);
    if (BaudRateDivisor(rate) != 0) State.HostBaudRate = rate;
}
