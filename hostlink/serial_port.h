// The four serial ports (16550-type UARTs, polled) and the host link's cable and speed on COM1.
#pragma once

#include <cstdint>

// Register offsets from a port's base address.
constexpr uint16_t UART_DATA = 0; // receive buffer / transmit holding; divisor low byte
constexpr uint16_t UART_IER = 1;  // interrupt enable; divisor high byte
constexpr uint16_t UART_FCR = 2;  // FIFO control (write)
constexpr uint16_t UART_LCR = 3;  // line control
constexpr uint16_t UART_MCR = 4;  // modem control
constexpr uint16_t UART_LSR = 5;  // line status
constexpr uint16_t UART_MSR = 6;  // modem status

constexpr uint8_t LCR_DIVISOR_LATCH = 0x80;
constexpr uint8_t LCR_8N1 = 0x03;
constexpr uint8_t MCR_DTR = 0x01;
constexpr uint8_t MCR_RTS = 0x02;
constexpr uint8_t LSR_DATA_READY = 0x01;
constexpr uint8_t LSR_THR_EMPTY = 0x20;
constexpr uint8_t LSR_TX_EMPTY = 0x40;
constexpr uint8_t MSR_CTS = 0x10;
constexpr uint8_t MSR_RI = 0x40;

// Base address of port 1..4 (COM1_BASE..COM4_BASE); 0 for any other number.
uint16_t SerialPortBase(int port);
// 115200 / rate for the rates the ports support, 0 for any other rate.
int32_t BaudRateDivisor(int32_t rate);

// Programs the port's UART for 8N1 at the rate; COM1 runs at 115200 on the two-wire cable.
// A rate outside the divisor table is refused (0) and the port keeps its current one.
int32_t InitSerialPort(int port, int32_t baudRate);

// COM1's handshake lines and bytes.
void SetRts(int on);
void SetDtr(int on);
int32_t ReadCts();
int32_t ReadRi();
void ResetFifos();
void DrainReceiver();
void PutByteWait(uint8_t byte);
void PutByte(uint8_t byte);
int32_t GetByte(uint8_t* byte);

// Start-up: cable test, link time-out unit, stored baud rate (BAUDRATE.DAT).
int32_t DetectTwoWireCable();
int32_t MeasureLinkTimeout();
void LoadBaudRate();
void SaveBaudRate();
