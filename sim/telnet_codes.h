// Telnet command and option codes, and the COM-PORT option's command codes.
#pragma once

#include <cstdint>

namespace sim::telnet {

constexpr uint8_t IAC = 255;
constexpr uint8_t DONT = 254;
constexpr uint8_t DO = 253;
constexpr uint8_t WONT = 252;
constexpr uint8_t WILL = 251;
constexpr uint8_t SB = 250;
constexpr uint8_t NOP = 241;
constexpr uint8_t SE = 240;

constexpr uint8_t OPT_BINARY = 0;
constexpr uint8_t OPT_ECHO = 1;
constexpr uint8_t OPT_SGA = 3;
constexpr uint8_t OPT_COM_PORT = 44;

// COM-PORT commands from the client; the server answers with the code + SERVER_OFFSET.
constexpr uint8_t CP_SIGNATURE = 0;
constexpr uint8_t CP_SET_BAUDRATE = 1;
constexpr uint8_t CP_SET_DATASIZE = 2;
constexpr uint8_t CP_SET_PARITY = 3;
constexpr uint8_t CP_SET_STOPSIZE = 4;
constexpr uint8_t CP_SET_CONTROL = 5;
constexpr uint8_t CP_NOTIFY_LINESTATE = 6;
constexpr uint8_t CP_NOTIFY_MODEMSTATE = 7;
constexpr uint8_t CP_FLOWCONTROL_SUSPEND = 8;
constexpr uint8_t CP_FLOWCONTROL_RESUME = 9;
constexpr uint8_t CP_SET_LINESTATE_MASK = 10;
constexpr uint8_t CP_SET_MODEMSTATE_MASK = 11;
constexpr uint8_t CP_PURGE_DATA = 12;
constexpr uint8_t CP_SERVER_OFFSET = 100;

// SET-CONTROL values.
constexpr uint8_t CTL_FLOW_QUERY = 0, CTL_FLOW_NONE = 1, CTL_FLOW_XONXOFF = 2,
                  CTL_FLOW_HARDWARE = 3, CTL_FLOW_DCD = 17, CTL_FLOW_DSR = 19;
constexpr uint8_t CTL_BREAK_QUERY = 4, CTL_BREAK_ON = 5, CTL_BREAK_OFF = 6;
constexpr uint8_t CTL_DTR_QUERY = 7, CTL_DTR_ON = 8, CTL_DTR_OFF = 9;
constexpr uint8_t CTL_RTS_QUERY = 10, CTL_RTS_ON = 11, CTL_RTS_OFF = 12;
constexpr uint8_t CTL_INFLOW_QUERY = 13, CTL_INFLOW_NONE = 14, CTL_INFLOW_XONXOFF = 15,
                  CTL_INFLOW_HARDWARE = 16, CTL_INFLOW_DTR = 18;

// Modem-state bits (the layout of a 16550's modem status register).
constexpr uint8_t MS_DELTA_CTS = 0x01, MS_DELTA_DSR = 0x02, MS_TERI = 0x04, MS_DELTA_DCD = 0x08,
                  MS_CTS = 0x10, MS_DSR = 0x20, MS_RI = 0x40, MS_DCD = 0x80;
// Line state reported to polls: transmit holding register and shift register empty.
constexpr uint8_t LS_TRANSMITTER_EMPTY = 0x60;

constexpr uint8_t PURGE_TO_CLIENT = 1, PURGE_FROM_CLIENT = 2, PURGE_BOTH = 3;

} // namespace sim::telnet
