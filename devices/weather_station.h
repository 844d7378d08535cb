// The weather station on the fourth serial port: a command protocol with echoed commands and
// data lines of coded fields.
#pragma once

#include "core/state.h"
#include <cstdint>

// Characters of a station reply kept (a longer line is cut there).
constexpr int32_t STATION_LINE_CHARS = 127;
// A reply that has not ended after this many characters is not a reply.
constexpr int32_t STATION_LINE_LIMIT = 512;
// Status polls per character: of a command's echo, of a data line.
constexpr int32_t STATION_ECHO_POLLS = 1000000;
constexpr int32_t STATION_DATA_POLLS = 200000;
// Data lines this short are not data.
constexpr int32_t STATION_SHORTEST_DATA = 36;

struct WeatherStationState {
    // The last reply, without CR and LF.
    char Reply[STATION_LINE_CHARS + 1] = {};
    InstrumentTime LastPoll = 0;
};

extern WeatherStationState WeatherStation;

// Sends the command and CR, then reads the reply line: 1 when a line came.
int32_t StationExchange(const char* command, int32_t pollsPerChar);
// Whether the last reply, without its first and last character, is the command.
int32_t StationEchoed(const char* command);
// Exchange with echo check, repeated once without check when the echo was wrong.
void SendStationCommand(const char* command);
// One data line: sets the values whose fields it carries; 0 when it is not a data line.
int32_t ParseStationData(const char* line, float currentAzimuth);
