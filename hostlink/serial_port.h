// The four serial ports and the host link's cable and speed.
#pragma once

#include <cstdint>

void LoadBaudRate();
int32_t DetectTwoWireCable();
int32_t InitSerialPort(int port, int32_t baudRate);
int32_t MeasureLinkTimeout();
