// The configuration files' paths in the installation directory.
#pragma once

constexpr const char* INSTALL_DIR = "C:\\QRV";
constexpr const char* RAD_ID_PATH = "C:\\QRV\\RAD.ID";
constexpr const char* RAD_NAM_PATH = "C:\\QRV\\RAD.NAM";
constexpr const char* QRV_CFG_PATH = "C:\\QRV\\QRV.CFG";
constexpr const char* WAVELEN_IRR_PATH = "C:\\QRV\\WaveLen.IRR";
constexpr const char* SENSOR_SCL_PATH = "C:\\QRV\\SENSOR.SCL";
