#include "acq/board.h"
#include "acq/calibration.h"
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/config_files.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/console_screen.h"
#include "core/main_loop.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/storage.h"
#include "devices/azimuth.h"
#include "devices/gps.h"
#include "devices/positioner.h"
#include "devices/rtc.h"
#include "devices/sensors.h"
#include "hostlink/file_transfer.h"
#include "hostlink/serial_port.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/recovery.h"
#include <cstring>

namespace {

void ShowResponding(int column, int row, int32_t ok, const char* failure) {
    if (ok)
        ShowText(column, row, COLOR_LIGHT_GREEN, "RESPONDING");
    else
        ShowText(column, row, COLOR_LIGHT_RED, "%s", failure);
}

void StartHostLink() {
    LoadBaudRate();
    // Setting 0 probes the cable; 2 forces two-wire mode and any other value six-wire.
    if (HwConfig.CommLineDetection == 0)
        State.TwoWireMode = DetectTwoWireCable();
    else
        State.TwoWireMode = HwConfig.CommLineDetection == 2 ? 1 : 0;
    ShowText(1, 3, COLOR_WHITE, "Serial Cable: ");
    if (State.TwoWireMode) {
        ShowText(15, 3, COLOR_LIGHT_GREEN, "2 Wire");
        // Two-wire mode fixes the rate at 115200, so the port is initialised only after this
        // choice.
        State.HostBaudRate = 115200;
    } else {
        ShowText(15, 3, COLOR_LIGHT_GREEN, "6 Wire");
    }
    InitSerialPort(1, State.HostBaudRate);
}

void StartGps() {
    if (Radiometer.HasInternalTarget) {
        State.GpsPresent = 0;
    } else {
        // The port must run at the receiver's rate before CheckGps tries it: 38400 for GPS type 2,
        // 4800 otherwise.
        InitSerialPort(2, HwConfig.GpsType == 2 ? 38400 : 4800);
        State.GpsPresent = CheckGps();
    }
    ShowText(1, 5, COLOR_WHITE, "GPS-Clock: ");
    if (State.GpsPresent)
        ShowText(12, 5, COLOR_LIGHT_GREEN, "RESPONDING");
    else
        ShowText(12, 5, COLOR_LIGHT_RED, "NOT RESPONDING");
    ShowText(40, 5, COLOR_WHITE, "Date and Time: ");
    if (State.GpsPresent) {
        SendGpsNormalOutput(1);
        // This result replaces the one from CheckGps, so GpsPresent can still drop to 0 here. The
        // clock is set only from a positive result.
        State.GpsPresent = ReadZda();
        if (State.GpsPresent > 0) SetClockFromGps();
    } else {
        ShowText(55, 5, COLOR_LIGHT_RED, "NO GPS");
    }
}

void ShowCalibrationStatus() {
    ShowText(1, 7, COLOR_WHITE, "Calibration File: ");
    switch (State.CalibrationFileStatus) {
    case 1:
        ShowText(19, 7, COLOR_LIGHT_GREEN, "FOUND");
        break;
    case 2:
        ShowText(19, 7, COLOR_LIGHT_RED, "CORRUPTED");
        break;
    default:
        ShowText(19, 7, COLOR_LIGHT_RED, "NOT FOUND");
        break;
    }
    // The averages, default coefficients, gain and Tsys files are handled only when the
    // calibration file was found intact. The files are read after the defaults are loaded.
    if (State.CalibrationFileStatus == 1) {
        ResetCalibrationAverages(1, 1);
        LoadDefaultTmrCoefficients();
        ReadGainFile();
        ReadTsysFile();
    }
}

void SetStepConstants() {
    Positioner.ElevationStepsPerTurn = HwConfig.ElevStepperResolution == 1 ? 2400 : 600;
    if (Radiometer.ElevationStepsPerTurn > 0)
        Positioner.ElevationStepsPerTurn = Radiometer.ElevationStepsPerTurn;
    Positioner.ElevationCountsPerStep = 4096.0f / Positioner.ElevationStepsPerTurn;
    Positioner.ElevationStepDeg = 360.0f / Positioner.ElevationStepsPerTurn;
    Positioner.IrrCountsPerStep = 4096.0f / IRR_STEPS_PER_TURN;
    Positioner.IrrStepDeg = 360.0f / IRR_STEPS_PER_TURN;
}

void StartElevation() {
    if (Radiometer.NoElevationMirror) {
        State.ElevationOk = 0;
    } else {
        State.ElevationOk = ReferenceElevation();
        if (Radiometer.ElevationHomeAtZero) {
            MoveElevationAndIrr(0.0f, 0);
            Positioner.ElevationSteps = Positioner.ElevationStepsPerTurn / 4;
        }
    }
    if (!Radiometer.SecondMirrorAxis) {
        ShowText(1, 8, COLOR_WHITE, "Elev. Mirror Contr.: ");
        ShowResponding(22, 8, State.ElevationOk,
                       Radiometer.NoElevationMirror ? "NOT INSTALLED" : "NO RESPONSE");
    } else {
        ShowText(1, 8, COLOR_WHITE, "Calib. Mirror Contr.: ");
        ShowResponding(23, 8, State.ElevationOk, "NO RESPONSE");
        State.ExtAxisOk = ReferenceExtAxis();
        ShowText(1, 9, COLOR_WHITE, "Elevation Contr.: ");
        ShowResponding(19, 9, State.ExtAxisOk, "NO RESPONSE");
    }
}

void StartIrr() {
    ReadIrrWavelengths();
    ShowText(40, 8, COLOR_WHITE, "IRR Interface: ");
    if (HwConfig.IrrInterface == 0 || Radiometer.HasInternalTarget) {
        ShowText(55, 8, COLOR_LIGHT_RED, "NOT INSTALLED");
        State.IrrInstalled = 0;
        Integration.Level0Flags &= static_cast<uint8_t>(~0x10u);
    } else {
        ShowText(55, 8, COLOR_LIGHT_GREEN, "INSTALLED");
        State.IrrInstalled = 1;
    }
    const bool irrDrive = HwConfig.IrrMotorDrive && !Radiometer.HasInternalTarget;
    State.IrrOk = irrDrive ? ReferenceIrr() : 0;
    if (!Radiometer.SecondMirrorAxis && HwConfig.IrrMotorDrive) {
        ShowText(40, 9, COLOR_WHITE, "IRR El-Contr.: ");
        ShowResponding(55, 9, State.IrrOk, "NO RESPONSE");
    }
    ShowText(40, 14, COLOR_WHITE, "# IRRs:   Wavelength:");
    ShowText(47, 14, COLOR_LIGHT_GREEN, "%d", State.IrrCount);
    ShowText(61, 14, COLOR_LIGHT_GREEN, "%-.1f / %-.1f", State.IrrWavelengths[0],
             State.IrrWavelengths[1]);
}

void BuildChannelList() {
    const int n1 = State.ChannelCountRx1;
    const int n2 = State.ChannelCountRx2;
    // Receiver 2 follows receiver 1 without a gap, unlike the fixed slots 0..6 and 7..13. With 5
    // and 7 channels, receiver 2 occupies entries 5..11, and the indices SortChannels stores refer
    // to these positions. SortChannels then lowers the count, 12 here, by the duplicates it drops.
    State.DistinctChannelCount = n1 + n2;
    for (int c = 0; c < n1; ++c)
        State.SortedFrequencies[c] = State.Receiver1Frequencies[c];
    for (int c = 0; c < n2; ++c)
        State.SortedFrequencies[n1 + c] = State.Receiver2Frequencies[c];
    SortChannels();
}

void ChooseInitialMode() {
    // A slave resumes only if both the stored parameters and the recovery check call for it.
    // ResumePending stays set on this path.
    if (State.Hierarchy != 0 && State.ResumePending && State.RecoveryActive) {
        State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
        return;
    }
    if (State.Hierarchy == 0) {
        ReadMdfNames();
        // A master resumes when recovery is active and its measurement definition exists, so the
        // names are read first.
        if (MdfExists(1) && State.RecoveryActive) {
            State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
            return;
        }
    }
    // Nothing to resume: the pending mark is dropped so that it cannot outlive this decision.
    State.ResumePending = 0;
    State.OperatingMode = MODE_STANDBY;
    ShowOperatingMode();
}

} // namespace

// Probes and initialises every device in a fixed order, shows each result, then runs the main
// loop. Only a missing RAD.ID or QRV.CFG ends the program here.
int Main() {
    ClearScanDefinitionArrays();
    ClearReceiverTempHistories();
    ClearSatelliteTracks();
    SetTextBackground(0);
    ClearScreen();
    SetTextColor(COLOR_WHITE);

    ShowText(1, 1, COLOR_WHITE, "ID: ");
    State.RadiometerType = ReadRadiometerId();
    if (State.RadiometerType == -1) {
        ShowText(5, 1, COLOR_LIGHT_RED, "NO RADIOMETER ID FOUND!");
        return EXIT_MISSING_FILE;
    }
    ApplyRadiometerType();
    ShowText(5, 1, COLOR_LIGHT_GREEN, "%s (Version %4.2f-%d)", State.RadiometerTypeName,
             PROGRAM_VERSION, PROGRAM_BUILD);
    ReadRadiometerName();
    ShowText(40, 1, COLOR_WHITE, "QRV.CFG: ");
    if (ReadHardwareConfig() == 0) {
        ShowText(49, 1, COLOR_LIGHT_RED, "NOT FOUND");
        return EXIT_MISSING_FILE;
    }
    ShowText(49, 1, COLOR_LIGHT_GREEN, "FOUND");
    if (Radiometer.NoNoiseSwitchingRx1) HwConfig.NoiseSwitchingRec1 = 0;

    InitBoard();
    ShowText(1, 2, COLOR_WHITE, "Data Aquisition Board: ");
    ShowText(24, 2, COLOR_LIGHT_GREEN, "RESPONDING");
    uint8_t year, month, day, hour, minute, second;
    State.ClockResponding = ReadRtc(&year, &month, &day, &hour, &minute, &second);
    ShowText(40, 2, COLOR_WHITE, "Real Time Clock: ");
    ShowResponding(57, 2, State.ClockResponding, "NO RESPONSE");

    StartHostLink();

    DataFiles.SensorByte = 0;
    State.WeatherStationPresent = ProbeWeatherStation();
    if (State.WeatherStationPresent) DataFiles.SensorByte = 3;

    if (Radiometer.HasInternalTarget) {
        State.AzimuthPresent = 0;
    } else {
        LoadAzimuthBaudRate();
        State.AzimuthPresent = ProbeAzimuth();
    }
    StartGps();

    State.LinkTimeoutCount = MeasureLinkTimeout();
    ShowText(1, 6, COLOR_WHITE, "Serial Timeout Count: ");
    ShowText(23, 6, COLOR_LIGHT_GREEN, "%d    ", State.LinkTimeoutCount);

    State.CalibrationFileStatus = LoadCalibration();
    MeasureChannelRate();
    ShowCalibrationStatus();

    State.SensorCalibrationFound = ReadSensorScaling();
    ShowText(40, 7, COLOR_WHITE, "Sensor Calibration File: ");
    if (State.SensorCalibrationFound)
        ShowText(65, 7, COLOR_LIGHT_GREEN, "FOUND");
    else
        ShowText(65, 7, COLOR_LIGHT_RED, "NOT FOUND");

    ReadDelTFile();
    CreateDataDirectories();
    RemoveStrayUploads();
    if (ProgramStartNote()[0])
        ShowText(1, 16, COLOR_LIGHT_BLUE, "Program: %.70s", ProgramStartNote());
    ReadFrequencyOffsets();

    SetStatusBits(STATUS_NOISE_DIODE_RX1 | STATUS_NOISE_DIODE_RX2, 1);
    SetBlowerHeater(0);
    SetStatusBits(STATUS_HEATER, 0);
    SetSwitches(0, 0);
    ParkNoiseDiodes();

    SetStepConstants();
    StartElevation();
    StartIrr();
    BuildChannelList();

    State.ResumePending = ReadMeasurementParameters();
    State.FreeDiskSpace = FreeDiskKB();
    if (State.FreeDiskSpace <= 500000) {
        State.DiskLimitOnClose = 173000;
        State.DiskLimitPerSecond = 23000;
    } else {
        State.DiskLimitOnClose = 921000;
        State.DiskLimitPerSecond = 771000;
    }
    State.LoggingEnabled = LoggingFlagPresent();
    std::strcpy(DataFiles.CurrentFileName, "FileName");
    State.RecoveryActive = CheckRecovery();
    ChooseInitialMode();
    WriteHousekeepingLabels();

    RunMainLoop();
    return EXIT_BY_KEY;
}
