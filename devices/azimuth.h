// The azimuth positioner on its serial port.
#pragma once

#include <cstdint>

constexpr int AZIMUTH_PORT = 3;
constexpr int32_t AZIMUTH_DEFAULT_BAUD = 9600;
constexpr int32_t AZIMUTH_WORKING_BAUD = 57600;
// Longest command or reply line of the controller's protocol.
constexpr int AZIMUTH_LINE_LENGTH = 64;

// Bits of AzimuthStatus.
constexpr uint8_t AZI_STATUS_READY_MASK = 0x06; // both set: the drive is ready

struct AzimuthState {
    int32_t AzimuthBaud = AZIMUTH_DEFAULT_BAUD;
    float CurrentAzimuth = 0.0f;
    int16_t ReportedAzimuth = 0;
    float PositionScale = 6553.6f;
    float SpeedScale = 24576.0f;
    float AccelScale = 1536.0f;
    int32_t ScalesRead = 0;
    uint8_t AzimuthStatus = 0;
    int32_t FaultCode = 0;
    int32_t PositionCounts = 0;
    // 1 when the last exchange got its answer.
    int32_t Answering = 0;
    // An azimuth event happened since the host's last data poll.
    int32_t AzimuthEvent = 0;
};

extern AzimuthState Azimuth;

void LoadAzimuthBaudRate();
void SaveAzimuthBaudRate();

// Sends line (without CR) and replaces it with the reply; 1 when a reply line arrived.
int32_t AzimuthExchange(char* line);
int32_t ReadAzimuthRegister(int32_t reg);
int32_t WriteAzimuthRegister(int32_t reg, int32_t value);
// As ReadAzimuthRegister; 0 when the controller did not answer.
int32_t ReadAzimuthRegisterChecked(int32_t reg, int32_t* value);

int32_t ConnectAzimuth();
int32_t ProbeAzimuth();
int32_t IsAzimuthReferenced();
void ReadAzimuthStatus();
void EnableAzimuth();
void ReferenceAzimuth();
void ReadAzimuthScales();
float ReadAzimuthPosition();
void StartAzimuthMove(float target);
// 0 arrived, 1 timed out.
int32_t WaitAzimuthArrival(float target);
// Speed class (degrees per second) of a move over `distance` degrees.
int32_t AzimuthSpeedClass(float distance);
