/*
 * Draws the status screen at fixed positions, with labels and values written separately. The
 * labels need writing once, while the refresh functions overwrite only the value columns. Both
 * sides test HwConfig.SecondIrr, so their row layouts must change together. All output goes
 * through ShowText, which leaves the text colour white.
 */
#include "core/console_screen.h"
#include "acq/board.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/sensors.h"
#include <cstdarg>
#include <cstdio>

void ShowText(int column, int row, int colour, const char* format, ...) {
    // Holds one screen row plus the terminator; vsnprintf cuts longer text to 80 characters.
    char text[SCREEN_COLUMNS + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    GotoXY(column, row);
    SetTextColor(colour);
    PutText(text);
    SetTextColor(COLOR_WHITE);
}

void ShowOperatingMode() {
    // Each text is padded to 23 characters so that a shorter one wipes out the longer one before
    // it.
    const char* text = nullptr;
    switch (State.OperatingMode) {
    case MODE_STANDBY:
        text = "STANDBY                ";
        break;
    case MODE_RUNNING:
        text = "MEASUREMENT RUNNING... ";
        break;
    case MODE_CALIBRATING:
        text = "CALIBRATING...         ";
        break;
    case MODE_HALTED:
        text = "MEASUREMENT HALTED     ";
        break;
    case MODE_ABSOLUTE_CALIBRATION:
        text = "ABSOLUTE CALIBRATION...";
        break;
    default:
        break; // the other modes keep the previous text
    }
    ShowText(1, 13, COLOR_WHITE, "Meas. Status: ");
    if (text) ShowText(15, 13, COLOR_LIGHT_BLUE, "%s", text);
}

void ShowHierarchy() {
    ShowText(40, 12, COLOR_WHITE, "Hirarchy: ");
    // Hierarchy 0 is the master; any other value shows as slave.
    ShowText(50, 12, COLOR_LIGHT_BLUE, "%s / %s", State.Hierarchy == 0 ? "Master" : "Slave",
             State.SlavePresent == 0 ? "No Slave" : "Slave Present");
}

void WriteHousekeepingLabels() {
    ShowText(1, 20, COLOR_WHITE, "Receiver 1 T.:");
    ShowText(1, 21, COLOR_WHITE, "Receiver 2 T.:");
    ShowText(1, 22, COLOR_WHITE, "Amb. Temp. 1 :");
    ShowText(1, 23, COLOR_WHITE, "Amb. Temp. 2 :");
    ShowText(1, 24, COLOR_WHITE, "Env. Temp.   :");
    ShowText(28, 20, COLOR_WHITE, "Barom. Pres.:");
    ShowText(28, 21, COLOR_WHITE, "Relat. Hum. :");
    ShowText(28, 22, COLOR_WHITE, "IR Rad.1 T. :");
    // Without a second infrared radiometer the rain sensor moves up from row 24 to row 23.
    // RefreshHousekeeping places the values by the same test.
    if (HwConfig.SecondIrr) {
        ShowText(28, 23, COLOR_WHITE, "IR Rad.2 T. :");
        ShowText(28, 24, COLOR_WHITE, "Rain Sensor :");
    } else {
        ShowText(28, 23, COLOR_WHITE, "Rain Sensor :");
    }
    if (State.WeatherStationPresent) {
        ShowText(58, 20, COLOR_WHITE, "Wnd Dir.:");
        ShowText(58, 21, COLOR_WHITE, "Wnd Spd.:");
    }
}

void RefreshHousekeeping() {
    const float receiver1 = ReadReceiverTemp1();
    const float receiver2 = ReadReceiverTemp2();
    const float target1 = ReadAmbientTarget();
    // Taken from the sensor state without a read call of its own, unlike target 1.
    const float target2 = Sensors.TargetSensorTemp2;
    const float irr1 = ReadIrrTemp1();
    const float irr2 = HwConfig.SecondIrr ? ReadIrrTemp2() : 0.0f;
    // Types with an internal target show the stored rain flag instead of reading the sensor here.
    const int rain = Radiometer.HasInternalTarget ? State.RainFlag : ReadRainFlag();

    // Kelvin becomes Celsius: 300.0 shows as 26.9 (26.85 rounded to one decimal). The trailing
    // blanks erase leftovers of a wider earlier value.
    ShowText(15, 20, COLOR_LIGHT_BLUE, "%5.1f C   ", receiver1 - 273.15);
    ShowText(15, 21, COLOR_LIGHT_BLUE, "%5.1f C   ", receiver2 - 273.15);
    ShowText(15, 22, COLOR_LIGHT_BLUE, "%5.1f C   ", target1 - 273.15);
    ShowText(15, 23, COLOR_LIGHT_BLUE, "%5.1f C   ", target2 - 273.15);
    ShowText(15, 24, COLOR_LIGHT_BLUE, "%5.1f C   ", Sensors.AirTemperature - 273.15);
    ShowText(41, 20, COLOR_LIGHT_BLUE, "%5.1f mbar   ", Sensors.MetPressure);
    ShowText(41, 21, COLOR_LIGHT_BLUE, "%5.1f%%   ", Sensors.RelativeHumidity);
    // The infrared temperatures are printed as read, without the 273.15 subtraction.
    ShowText(41, 22, COLOR_LIGHT_BLUE, "%5.1f C   ", irr1);
    if (HwConfig.SecondIrr) {
        ShowText(41, 23, COLOR_LIGHT_BLUE, "%5.1f C   ", irr2);
        ShowText(41, 24, COLOR_LIGHT_BLUE, "%d", rain);
    } else {
        ShowText(41, 23, COLOR_LIGHT_BLUE, "%d", rain);
    }
}

void ShowWindValues() {
    ShowText(67, 20, COLOR_LIGHT_BLUE, "%6.2f   ", Sensors.WindDirection);
    ShowText(67, 21, COLOR_LIGHT_BLUE, "%6.2f   ", Sensors.WindSpeed);
}
