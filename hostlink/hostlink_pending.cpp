// Host-link operations that start-up calls before the serial ports are driven: no host cable
// answers, the link keeps its default speed.
#include "core/state.h"
#include "hostlink/host_poll.h"
#include "hostlink/serial_port.h"

void HostPoll() {}

void LoadBaudRate() { State.HostBaudRate = 115200; }
int32_t DetectTwoWireCable() { return 0; }
int32_t InitSerialPort(int, int32_t) { return 1; }
int32_t MeasureLinkTimeout() { return 0; }
