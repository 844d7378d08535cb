// The battery-backed CMOS real-time clock and the instrument's time scale.
#pragma once

#include "core/io_ports.h"
#include "core/state.h"
#include <cstdint>

// Clock chip registers (ports in core/io_ports.h).
constexpr uint8_t RTC_REG_SECONDS = 0;
constexpr uint8_t RTC_REG_MINUTES = 2;
constexpr uint8_t RTC_REG_HOURS = 4;
constexpr uint8_t RTC_REG_DAY = 7;
constexpr uint8_t RTC_REG_MONTH = 8;
constexpr uint8_t RTC_REG_YEAR = 9;
constexpr uint8_t RTC_REG_A = 10;
constexpr uint8_t RTC_REG_B = 11;
constexpr uint8_t RTC_UPDATE_IN_PROGRESS = 0x80;
constexpr uint8_t RTC_B_SETTING = 0x82; // updates halted, 24-hour mode
constexpr uint8_t RTC_B_RUNNING = 0x02; // 24-hour mode, BCD

struct ClockState {
    // The latest register values (BCD); kept when a reading times out.
    uint8_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

extern ClockState Clock;

int32_t ReadRtc(uint8_t* year, uint8_t* month, uint8_t* day, uint8_t* hour, uint8_t* minute,
                uint8_t* second);
void WriteRtc(uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
              uint8_t second);
void SetRtc(int yy, int month, int day, int hour, int minute, int second);
void ReadDateTime(int* yy, int* month, int* day, int* hour, int* minute, int* second);
InstrumentTime DateToSeconds(int yy, int month, int day, int hour, int minute, int second);
void SecondsToDate(InstrumentTime s, int* year, int* month, int* day, int* hour, int* minute,
                   int* second);
InstrumentTime NowSeconds();
