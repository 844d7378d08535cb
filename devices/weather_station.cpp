// The weather station: probe at both speeds, configuration and the periodic data poll.
#include "devices/weather_station.h"
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/io_ports.h"
#include "core/platform/platform.h"
#include "devices/azimuth.h"
#include "devices/decimal_text.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/host_poll.h"
#include "hostlink/serial_port.h"
#include <cmath>
#include <cstring>

WeatherStationState WeatherStation;

namespace {

constexpr uint16_t STATION_PORT = COM4_BASE;
constexpr uint8_t LSR_FRAMING_ERROR = 0x08;

const char* const CONFIGURATION[] = {
    "!S4", "!K12,A0", "!K13,A0", "!K2,A1", "!K3,A1", "!K5,A1", "!K8,A1", "!K9,A1", "!K11,A1", "!O0",
};

void SendStationChar(char c) {
    PortOut(STATION_PORT + UART_DATA, static_cast<uint8_t>(c));
    for (int32_t i = 0; i < STATION_ECHO_POLLS && !(PortIn(STATION_PORT + UART_LSR) & LSR_TX_EMPTY);
         ++i) {
    }
}

// Reads one line up to LF into the reply buffer, CR and LF removed: 1, or 0 on a time-out, a
// framing error or a line that does not end.
int32_t ReadStationLine(int32_t pollsPerChar) {
    int32_t stored = 0;
    WeatherStation.Reply[0] = '\0';
    for (int32_t total = 0; total < STATION_LINE_LIMIT; ++total) {
        uint8_t lsr = 0;
        int32_t i = 0;
        for (; i < pollsPerChar; ++i) {
            lsr = PortIn(STATION_PORT + UART_LSR);
            if (lsr & LSR_DATA_READY) break;
        }
        if (i == pollsPerChar) return 0;
        const char c = static_cast<char>(PortIn(STATION_PORT + UART_DATA));
        if (lsr & LSR_FRAMING_ERROR) return 0;
        if (c == '\n') return 1;
        if (c == '\r' || c == '\0' || stored == STATION_LINE_CHARS) continue;
        WeatherStation.Reply[stored++] = c;
        WeatherStation.Reply[stored] = '\0';
    }
    return 0;
}

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

// Sends the command and CR and reads its reply, without serving the host.
int32_t StationTransfer(const char* command, int32_t pollsPerChar) {
    for (const char* p = command; *p != '\0'; ++p)
        SendStationChar(*p);
    SendStationChar('\r');
    return ReadStationLine(pollsPerChar);
}

// The exchange with echo check, repeated once without check when the echo was wrong.
void TransferWithCheck(const char* command) {
    if (StationTransfer(command, STATION_ECHO_POLLS) && StationEchoed(command)) return;
    StationTransfer(command, STATION_ECHO_POLLS);
}

} // namespace

int32_t StationExchange(const char* command, int32_t pollsPerChar) {
    const int32_t got = StationTransfer(command, pollsPerChar);
    HostPoll();
    return got;
}

int32_t StationEchoed(const char* command) {
    const size_t n = std::strlen(command);
    const char* reply = WeatherStation.Reply;
    return std::strlen(reply) == n + 2 && std::strncmp(reply + 1, command, n) == 0 ? 1 : 0;
}

void SendStationCommand(const char* command) {
    TransferWithCheck(command);
    HostPoll();
}

int32_t ProbeWeatherStation() {
    ShowText(40, 3, COLOR_WHITE, "Weather Station: ");
    if (HwConfig.PcVersion == 0) {
        ShowText(57, 3, COLOR_LIGHT_RED, "NONE");
        return 0;
    }
    constexpr int32_t RATES[] = {9600, 19200};
    for (int32_t rate : RATES) {
        ShowText(57, 3, COLOR_LIGHT_GREEN, rate == 9600 ? "9600 " : "19200");
        InitSerialPort(4, rate);
        int32_t got = StationExchange("!B6", STATION_ECHO_POLLS);
        if (got && !StationEchoed("!B6")) {
            for (int i = 0; i < 5; ++i)
                StationExchange("!S4", STATION_ECHO_POLLS);
            got = StationExchange("!B6", STATION_ECHO_POLLS);
        }
        if (got && StationEchoed("!B6")) {
            for (const char* command : CONFIGURATION)
                SendStationCommand(command);
            ShowText(57, 3, COLOR_LIGHT_GREEN, "PIV-3");
            return 1;
        }
    }
    ShowText(57, 3, COLOR_LIGHT_RED, "-----");
    return 0;
}

int32_t ParseStationData(const char* line, float currentAzimuth) {
    const int32_t length = static_cast<int32_t>(std::strlen(line));
    if (length < STATION_SHORTEST_DATA) return 0;
    int32_t start[6] = {0};
    int32_t commas = 0;
    for (int32_t i = 0; i < length; ++i)
        if (line[i] == ',') {
            if (commas < 5) start[commas + 1] = i + 2;
            ++commas;
        }
    if (commas != 6) return 0;
    for (int32_t k = 0; k < 6; ++k) {
        if (start[k] + 2 > length) continue;
        const char* field = line + start[k];
        const float value = static_cast<float>(ReadDecimalText(field + 2));
        if (std::strncmp(field, "TE", 2) == 0)
            Sensors.AirTemperature = value + 273.16f;
        else if (std::strncmp(field, "DR", 2) == 0)
            Sensors.MetPressure = value;
        else if (std::strncmp(field, "FE", 2) == 0)
            Sensors.RelativeHumidity = value;
        else if (std::strncmp(field, "WR", 2) == 0)
            Sensors.WindDirection = Wrap360(value - currentAzimuth);
        else if (std::strncmp(field, "WG", 2) == 0)
            Sensors.WindSpeed = value;
    }
    return 1;
}

void PollWeatherStation() {
    // On the clock the periodic readings use, so that every one of them polls; either way, so
    // that a clock set back by the GPS does not stop the polls until it catches up.
    const InstrumentTime now = NowSeconds();
    const InstrumentTime since = now - WeatherStation.LastPoll;
    if (since <= SENSOR_PERIOD_S && since >= -SENSOR_PERIOD_S) return;
    WeatherStation.LastPoll = now;
    // The data line follows the echo at once: the host is served once both are in, since a
    // command handled in between would let the line overrun the port's receive buffer.
    TransferWithCheck("?U");
    const int32_t got = ReadStationLine(STATION_DATA_POLLS);
    HostPoll();
    if (got) ParseStationData(WeatherStation.Reply, Azimuth.CurrentAzimuth);
}
