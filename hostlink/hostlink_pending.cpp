// Host-link operations that start-up calls before the serial ports are driven: no host cable
// answers, the link keeps its default speed.
#include "core/state.h"
#include "hostlink/host_link.h"
#include "hostlink/serial_port.h"

HostLinkState HostLink;

void LoadBaudRate() {
    State.HostBaudRate = 115200;
}
int32_t DetectTwoWireCable() {
    return 0;
}
int32_t InitSerialPort(int, int32_t) {
    return 1;
}
int32_t MeasureLinkTimeout() {
    return 0;
}
int32_t ReadCts() {
    return 0;
}
int32_t ReadRi() {
    return 0;
}
void SetRts(int) {}
void SetDtr(int) {}
int32_t SendFrame(const uint8_t*, int32_t, int32_t) {
    return 0;
}
int32_t ReceiveFrame(uint8_t*, int32_t*, int32_t*) {
    return 0;
}
void SendSegmented(int32_t) {}
void ReceiveSegmented() {}
void ReceiveBaudRateChange() {}
int32_t ChangeHostBaudRate(int32_t) {
    return 0;
}
