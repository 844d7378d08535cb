// The calibration data set: per-slot gain, noise-diode temperature, system temperature and
// non-linearity, the header of the absolute calibration, the reference offsets and the
// receiver 2 frequency offsets; their files in C:\QRV\ and the temperature conversions.
#pragma once

#include "core/state.h"
#include <cstdint>

constexpr int32_t ABSCAL_MAGIC = 0x1B4DF902;
constexpr int32_t ABSCAL_HISTORY_MAGIC = 0x025BFDE9;
constexpr int32_t FREQUENCY_OFFSET_MAGIC = 0x03453DFB;

constexpr const char* ABSCAL_PATH = "C:\\QRV\\ABSCAL.CLB";
constexpr const char* ABSCAL_TEMP_PATH = "C:\\QRV\\ABSCAL.TMP";
constexpr const char* ABSCAL_HISTORY_PATH = "C:\\QRV\\ABSCAL.HIS";
constexpr const char* GAIN_PATH = "C:\\QRV\\GAIN.DAT";
constexpr const char* GAIN_TEMP_PATH = "C:\\QRV\\GAIN.TMP";
constexpr const char* TSYS_PATH = "C:\\QRV\\TSYS.DAT";
constexpr const char* TSYS_TEMP_PATH = "C:\\QRV\\TSYS.TMP";
constexpr const char* DELT_PATH = "C:\\QRV\\DELT.DAT";
constexpr const char* DELT_TEMP_PATH = "C:\\QRV\\DELT.TMP";
constexpr const char* DELT_BLOCK_PATH = "C:\\QRV\\DelT.BLK";
constexpr const char* FREQUENCY_OFFSET_PATH = "C:\\QRV\\DELTA_F.ADJ";
constexpr const char* FREQUENCY_OFFSET_TEMP_PATH = "C:\\QRV\\DELTA_F.TMP";

constexpr float DEFAULT_GAIN = 0.0032f;
constexpr float DEFAULT_TN = 300.0f;
constexpr float DEFAULT_TSYS = 600.0f;
constexpr float DEFAULT_AIR_TEMP = 300.0f;
constexpr float DEFAULT_AIR_PRESSURE = 1000.0f;
constexpr float DEFAULT_HOT_LOAD_TEMP = 300.0f;
constexpr float DEFAULT_LN2_TEMP = 79.2f;

// Results of LoadCalibration (kept in State.CalibrationFileStatus at start-up).
constexpr int32_t CALIBRATION_NOT_FOUND = 0;
constexpr int32_t CALIBRATION_FOUND = 1;
constexpr int32_t CALIBRATION_CORRUPTED = 2;

// Receiver r (1, 2), channel c (0..6) is slot (r - 1) * 7 + c.
inline int SlotOf(int receiver, int channel) {
    return (receiver - 1) * CHANNELS_PER_RECEIVER + channel;
}

struct CalibrationSet {
    int32_t ChannelCalibrated[MAX_CHANNELS] = {};
    float Gain[MAX_CHANNELS] = {DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN,
                                DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN,
                                DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN, DEFAULT_GAIN,
                                DEFAULT_GAIN, DEFAULT_GAIN};
    float Tn[MAX_CHANNELS] = {DEFAULT_TN, DEFAULT_TN, DEFAULT_TN, DEFAULT_TN, DEFAULT_TN,
                              DEFAULT_TN, DEFAULT_TN, DEFAULT_TN, DEFAULT_TN, DEFAULT_TN,
                              DEFAULT_TN, DEFAULT_TN, DEFAULT_TN, DEFAULT_TN};
    float Tsys[MAX_CHANNELS] = {DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS,
                                DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS,
                                DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS, DEFAULT_TSYS,
                                DEFAULT_TSYS, DEFAULT_TSYS};
    float Alpha[MAX_CHANNELS] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Header of the absolute calibration, per receiver.
    int32_t ReceiverCalibrated[2] = {}; // 1 absolute calibration, 2 sky tipping
    int32_t CalibrationTime[2] = {};
    float AirTempAtCalibration[2] = {DEFAULT_AIR_TEMP, DEFAULT_AIR_TEMP};
    float AirPressure[2] = {DEFAULT_AIR_PRESSURE, 0.0f};
    float MeanHotLoadTemp[2] = {DEFAULT_HOT_LOAD_TEMP, DEFAULT_HOT_LOAD_TEMP};
    float LN2Temp[2] = {DEFAULT_LN2_TEMP, DEFAULT_LN2_TEMP};
    // Reference offsets in compact order (receiver 1's N1 channels, then receiver 2's).
    float DelT[MAX_CHANNELS] = {};
    // Receiver 2's channel frequency offsets, GHz.
    float FrequencyOffset[CHANNELS_PER_RECEIVER] = {};
    // Set when a sky tipping calibration was saved into the set; a saved absolute calibration
    // clears it.
    int32_t SkyTipUpdatedCalibration = 0;
};

extern CalibrationSet Calibration;

// ABSCAL.CLB: CALIBRATION_NOT_FOUND, _FOUND or _CORRUPTED.
int32_t LoadCalibration();
// Stores the set after an absolute calibration of the given receivers (1 = calibrated). The
// pressure given by the host is used when above 0, otherwise the pressure sensor; ln2Temp is
// the cold load's boiling temperature of this calibration. 1 when ABSCAL.CLB was written.
int32_t SaveCalibration(int receiver1, int receiver2, float hostPressure, float ln2Temp);
// Appends the set in memory to ABSCAL.HIS. 1 when written.
int32_t AppendCalibrationHistory();

// GAIN.DAT and TSYS.DAT: the 14 values by slot. A missing or short file changes nothing.
void ReadGainFile();
int32_t WriteGainFile();
void ReadTsysFile();
int32_t WriteTsysFile();

// DELT.DAT: the N1 + N2 reference offsets, one per text line.
void ReadDelTFile();
// 0 when written, 1 while DelT.BLK blocks it, 2 when the write failed.
int32_t WriteDelTFile();
// 1 while DelT.BLK exists.
int32_t DelTBlocked();

// DELTA_F.ADJ: receiver 2's seven frequency offsets.
void ReadFrequencyOffsets();
int32_t WriteFrequencyOffsets();
// Corrects receiver 2's calibrated brightness temperatures for the frequency offsets, in place
// and in increasing channel order.
void CorrectReceiver2Frequencies(float* tb2);

// Physical and Rayleigh-Jeans temperatures of receiver r's channel c; 0.0 for inputs <= 0.
float ToRayleighJeansTemp(int receiver, int channel, float t);
float ToPhysicalTemp(int receiver, int channel, float x);
// Brightness temperature of receiver r's channel c from its integrated detector voltage, by the
// detector model that DickeSwitching selects. The caller makes sure that volts and Gain are
// above 0.
float VoltageToBrightnessTemp(int receiver, int channel, float volts);

// Running averages of Gain and Tsys, per receiver flag.
void ResetCalibrationAverages(int receiver1, int receiver2);
void ResetGainAverages(int receiver1, int receiver2);
// The header fields of a receiver calibrated now, in memory, and its channel flags rebuilt, as
// saving a calibration leaves them.
void MarkReceiverCalibrated(int receiver, InstrumentTime now, float pressure, float ln2Temp);

// A factory calibration for a demo installation whose receivers are known: writes ABSCAL.CLB,
// GAIN.DAT, TSYS.DAT and DELT.DAT (zeros) for the channels of the given radiometer type, every
// channel calibrated, from per-slot values (14 entries each, receiver 1 in 0..6, receiver 2 in
// 7..13). The set in memory is not touched. 1 when every file was written.
int32_t WriteFactoryCalibration(int radiometerType, const float* gain, const float* tsys,
                                const float* alpha, const float* tn,
                                InstrumentTime calibrationTime);
