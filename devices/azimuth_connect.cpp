// Finding the azimuth controller (its rate, then 57600), enabling and referencing it, and the
// scaling between degrees and drive units it reports.
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "hostlink/host_poll.h"
#include "hostlink/serial_port.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr int BAUD_LIST_LENGTH = 6;
// Polls of the status register before a referencing run counts as stuck (each poll reads the
// position three times and the status once: about 0.1 s at 57600 baud). The controller's
// referencing runs take well under a minute.
constexpr int REFERENCE_POLLS = 1200;
constexpr int REFERENCE_RESTARTS = 1;

bool Answers(const char* command, const char* expected) {
    char line[AZIMUTH_LINE_LENGTH];
    std::snprintf(line, sizeof line, "%s", command);
    return AzimuthExchange(line) && std::strcmp(line, expected) == 0;
}

// "BOOT?", 100 ms, "BOOT?": the second answer tells.
bool BootAnswers() {
    char line[AZIMUTH_LINE_LENGTH] = "BOOT?";
    AzimuthExchange(line);
    DelayMs(100);
    return Answers("BOOT?", "APPLICATION");
}

bool SearchBaudList() {
    const int32_t rates[BAUD_LIST_LENGTH] = {
        Azimuth.AzimuthBaud, 9600, 19200, 38400, 57600, 115200};
    for (int32_t rate : rates) {
        ShowText(18, 4, COLOR_LIGHT_GREEN, "%d  ", rate);
        InitSerialPort(AZIMUTH_PORT, rate);
        if (BootAnswers()) return true;
    }
    ShowText(18, 4, COLOR_LIGHT_RED, "------");
    return false;
}

bool SwitchTo57600() {
    ReadAzimuthRegister(0x50);
    ShowText(18, 4, COLOR_LIGHT_GREEN, "%d  ", AZIMUTH_WORKING_BAUD);
    char line[AZIMUTH_LINE_LENGTH];
    std::snprintf(line, sizeof line, "BAUD%d", AZIMUTH_WORKING_BAUD);
    ShowText(25, 4, COLOR_LIGHT_GREEN, "%s", line);
    AzimuthExchange(line);
    InitSerialPort(AZIMUTH_PORT, AZIMUTH_WORKING_BAUD);
    if (BootAnswers()) return true;
    ShowText(18, 4, COLOR_LIGHT_RED, "------");
    return false;
}

// Referencing, if two reads in a row say it is not referenced.
void ReferenceUnlessReferenced() {
    if (!IsAzimuthReferenced() && !IsAzimuthReferenced()) ReferenceAzimuth();
}

void ResetAndEnable() {
    WriteAzimuthRegister(0x61, 0x40);
    WriteAzimuthRegister(0x61, 0x01);
}

// Polls until the run ends (status bit 0 clear) or the drive reports a fault; false when it
// does neither within the bound.
bool WaitReferencingRun() {
    for (int i = 0; i < REFERENCE_POLLS; ++i) {
        ReadAzimuthPosition();
        if (!(ReadAzimuthRegister(0x32) & 0x1)) return true;
        if (ReadAzimuthRegister(0x70) != 0) {
            DelayServicingHost(200);
            ResetAndEnable();
            DelayServicingHost(200);
            return true;
        }
    }
    return false;
}

} // namespace

int32_t ConnectAzimuth() {
    ShowText(1, 4, COLOR_WHITE, "Azimuth. Contr.: ");
    bool connected = false;
    for (int pass = 0; pass < 2 && !connected; ++pass) {
        if (!SearchBaudList()) return 0;
        connected = SwitchTo57600();
    }
    if (!connected) return 0;
    Azimuth.AzimuthBaud = AZIMUTH_WORKING_BAUD;
    ShowText(18, 4, COLOR_LIGHT_GREEN, "%d! ", AZIMUTH_WORKING_BAUD);
    SaveAzimuthBaudRate();
    for (int i = 0; i < 2; ++i)
        ReferenceUnlessReferenced();
    ReadAzimuthPosition();
    return 1;
}

int32_t ProbeAzimuth() {
    if (!ConnectAzimuth()) return 0;
    if (!WriteAzimuthRegister(0x112, 0)) return 0;
    for (int i = 0; i < 3; ++i)
        EnableAzimuth();
    for (int i = 0; i < 2; ++i)
        ReferenceUnlessReferenced();
    ReadAzimuthPosition();
    return 1;
}

int32_t IsAzimuthReferenced() {
    return (ReadAzimuthRegister(0x32) & 0x100000) ? 1 : 0;
}

void ReadAzimuthStatus() {
    HostPoll();
    const uint32_t s = uint32_t(ReadAzimuthRegister(0x32));
    uint8_t status = 0;
    if (s & 0x20) status |= 0x01;
    if (s & 0x4000) status |= 0x02;
    if (s & 0x8000) status |= 0x04;
    if (s & 0x100000) status |= 0x08;
    if (s & 0x4) status |= 0x10;
    if (s & 0x8) status |= 0x20;
    Azimuth.AzimuthStatus = status;
}

void EnableAzimuth() {
    HostPoll();
    if (!WriteAzimuthRegister(0x112, 0)) return;
    ResetAndEnable();
    for (int i = 0; i < 50; ++i) {
        HostPoll();
        DelayMs(10);
    }
}

void ReferenceAzimuth() {
    Positioner.MotionFlags |= MOTION_AZIMUTH;
    if (!WriteAzimuthRegister(0x112, 0)) {
        Positioner.MotionFlags &= uint8_t(~MOTION_AZIMUTH);
        ShowText(26, 14, COLOR_LIGHT_RED, "FAILED ");
        return;
    }
    ShowText(1, 14, COLOR_WHITE, "Referencing Azi. Posit.: ...    ");
    WriteAzimuthRegister(0x61, 0x01);
    DelayServicingHost(200);
    WriteAzimuthRegister(0x61, 0x22);
    bool finished = WaitReferencingRun();
    DelayServicingHost(500);
    for (int restart = 0; finished && restart < REFERENCE_RESTARTS && !IsAzimuthReferenced();
         ++restart) {
        DelayServicingHost(500);
        ResetAndEnable();
        DelayServicingHost(200);
        WriteAzimuthRegister(0x61, 0x22);
        finished = WaitReferencingRun();
        DelayServicingHost(500);
    }
    ReadAzimuthPosition();
    // A run that never ended or left the drive unreferenced is not reported as a success.
    if (finished && IsAzimuthReferenced())
        ShowText(26, 14, COLOR_LIGHT_GREEN, "SUCCESS");
    else
        ShowText(26, 14, COLOR_LIGHT_RED, "FAILED ");
    ReadAzimuthScales();
    Positioner.MotionFlags &= uint8_t(~MOTION_AZIMUTH);
    Azimuth.AzimuthEvent = 1;
}

void ReadAzimuthScales() {
    const int32_t p54 = ReadAzimuthRegister(0x54), p55 = ReadAzimuthRegister(0x55);
    const int32_t s59 = ReadAzimuthRegister(0x59), s5A = ReadAzimuthRegister(0x5A);
    const int32_t a5E = ReadAzimuthRegister(0x5E), a5F = ReadAzimuthRegister(0x5F);
    Azimuth.PositionScale = p55 < 1 ? 6553.6f : float(p54) * 65536.0f / float(p55);
    Azimuth.SpeedScale = s5A < 1 ? 24576.0f : float(s59) * 4096.0f / float(s5A);
    Azimuth.AccelScale = a5F < 1 ? 1536.0f : float(a5E) * 256.0f / float(a5F);
    // A zero numerator would make every position infinite.
    if (Azimuth.PositionScale == 0.0f) Azimuth.PositionScale = 6553.6f;
    WriteAzimuthRegister(0x112, 0);
    WriteAzimuthRegister(0x123, 1);
}
