// Definitions in the host's JSON description: one per scan mode, together covering every
// conditional part of a definition file.
#pragma once

namespace mdftest {

// Constant angle with every calibration, sky tipping, a quadratic Tmr model, retrievals and
// boundary-layer angles.
inline const char* const CONSTANT_ANGLE_FULL = R"json({
  "Name": "zenith_full.mdf",
  "Products": [3, 3, 4, 7, 3, 0, 3, 3, 5, 3, 3, 6, 3],
  "IntegrationTimes": {"LWP": 10, "IWV": 11, "ATN": 12, "HKD": 13, "SPC": 14, "HPC": 16,
                       "TPC": 17, "TPB": 18, "MET": 19, "IRR": 20, "BLB": 21, "BRT": 22},
  "StartRepeatMode": 1, "ScanSyncEnabled": 0, "ScanSyncPeriod": 0,
  "DataFileName": "ZENITH",
  "UtcFlag": 1, "StartFlag": 0, "SmoothingTS": 1, "HumidityThreshold": 65.5,
  "TerminationMode": 0, "StopMode": 0, "Duration": 3600,
  "StoreData": 1, "AutonomousOperation": 1,
  "ScanMode": 0, "ConstantAngle": 180045.0,
  "RelCalEnabled": 1, "RelCalPeriod": 900, "RelCalTriggerMode": 1, "RelCalIntTime": 12,
  "NoiseCalEnabled": 1, "NoiseCalPeriod": 1800, "NoiseCalTriggerMode": 0,
  "NoiseCalLogFile": 1, "NoiseCalReceiver1": 3, "NoiseCalReceiver2": 1,
  "SkyTipEnabled": 1, "SkyTipBand1Enabled": 3, "SkyTipBand2Enabled": 2,
  "SkyTipAngles": [90.0, 30.0, 19.2, 14.5], "SkyTipAzimuth": 270.5,
  "SkyTipPeriode": 3600, "SkyTipReference": 1,
  "SkyTipStartMode": 1, "SkyTipBilateral": 1, "SkyTipStoreChi": 0, "SkyTipStoreZenit": 1,
  "SkyTipStoreCorr": 0, "SkyTipStoreVaria": 1, "SkyTipStoreBadCal": 0, "SkyTipAppend": 1,
  "MASkyTipZenitThresh": 1, "MASkyTipVariaThresh": 0, "MASkyTipChiThresh": 1,
  "MASkyTipCorrThresh": 1,
  "MAZenitThresh": [2.5, 3.5], "MAVariaThresh": [0.5, 0.75], "MAChiThresh": [1.25, 1.5],
  "MACorrThresh": [0.9875, 0.975],
  "StopRepeatMode": 2, "SmoothingHS": 1, "TpblPeriode": 600,
  "Tmr": {
    "RetTypeTmr": 1,
    "FTmr": [22.235, 23.035, 31.4],
    "AngsTmr": [90.0, 30.0],
    "OffsetTmr": [1.0, 2.0, 3.0, 4.0, 5.0, 6.0],
    "SensorLTmr": [[0.1, 0.2, 0.3, 0.4, 0.5, 0.6], [1.1, 1.2, 1.3, 1.4, 1.5, 1.6],
                   [2.1, 2.2, 2.3, 2.4, 2.5, 2.6]],
    "SensorQTmr": [[0.01, 0.02, 0.03, 0.04, 0.05, 0.06], [1.01, 1.02, 1.03, 1.04, 1.05, 1.06],
                   [2.01, 2.02, 2.03, 2.04, 2.05, 2.06]]
  },
  "DetectorVoltageRecording": 1,
  "SLZenitThresh": [1.5, 1.75], "SLVariaThresh": [0.25, 0.5], "SLChiThresh": [2.0, 2.25],
  "SLCorrThresh": [0.95, 0.96],
  "ConstIrrElevation": 42.5, "IrrMirrorEnabled": 1, "SkyTipAverager": 1, "AveragerDepth": 30,
  "DataQualityManagement": 2, "RemoveInterferences": 1, "SkydipByRainflag": 1,
  "BlowerAlwaysOn": 0, "SkydipsOnlyAtNight": 1,
  "RetrievalNames": ["IWV_LWP_ZENITH", "TPROF_QUAD"],
  "BlHumidityRetrieval": 1, "BlTemperatureRetrieval": 1,
  "BlScanAngles": [90.0, 42.0, 30.0, 19.2, 10.2, 5.4]
})json";

// A general scan in local time with a stop time.
inline const char* const GENERAL_SCAN = R"json({
  "Name": "scan.mdf",
  "Products": [0, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 3],
  "IntegrationTimes": {"HKD": 1, "MET": 2, "BRT": 1},
  "StartRepeatMode": 900, "ScanSyncEnabled": 1, "ScanSyncPeriod": 300,
  "DataFileName": "SCAN",
  "UtcFlag": 0, "LocalTimeShift": 3600, "StartFlag": 1, "StartTime": 819270000,
  "HumidityThreshold": 70.0, "TerminationMode": 0, "StopMode": 1, "StopTime": 819280000,
  "StoreData": 1,
  "ScanMode": 1,
  "ScanStartElevation": [90.0, 30.0, 1090.0], "ScanStopElevation": [10.0, 150.0, 1010.0],
  "ScanElevationStep": [5.0, 10.0, 20.0],
  "ScanStartAzimuth": [0.0, 90.0, 180.0], "ScanStopAzimuth": [0.0, 90.0, 270.0],
  "ScanAzimuthStep": [0.0, 0.0, 15.0],
  "ScanSamples": [2, 3, 1],
  "FrameStartScan": [1, 3], "FrameStopScan": [2, 3], "FrameRepetitions": [5, 1],
  "NoiseCalEnabled": 0, "SkyTipEnabled": 0, "StopRepeatMode": 1,
  "ConstIrrElevation": -10.0, "DataQualityManagement": 0, "BlowerAlwaysOn": 1
})json";

// Satellite tracking with new data files every hour and no end.
inline const char* const SATELLITE_TRACKING = R"json({
  "Name": "satellites.mdf",
  "Products": [0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3],
  "IntegrationTimes": {"ATN": 5, "IRR": 1, "BRT": 1},
  "DataFileName": "SATS",
  "TerminationMode": 1, "FilePeriod": 3600, "FileNameMode": 2, "StoreData": 1,
  "ScanMode": 2, "SatTrackPeriod": 120, "SatStartAtOnce": 1, "SatPrn": 17, "SatAllVisible": 0,
  "SatMinElevation": 15.0, "SatAzimuthMin": 45.0, "SatAzimuthMax": 315.0, "SatReserved": 2.5,
  "SatExternalTrigger": 1,
  "RelCalEnabled": 1, "RelCalPeriod": 600, "RelCalTriggerMode": 0, "RelCalIntTime": 8,
  "DataQualityManagement": 1
})json";

// Astro tracking of a fixed star with on/off switching.
inline const char* const ASTRO_TRACKING = R"json({
  "Name": "star.mdf",
  "Products": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3],
  "IntegrationTimes": {"BRT": 1},
  "DataFileName": "STAR",
  "Duration": 7200, "StoreData": 0, "AutonomousOperation": 1,
  "ScanMode": 3, "AstroLowestStart": 12.5, "AstroLowestStop": 8.0, "AstroCalInterval": 1800,
  "AstroStartBySun": 1, "AstroStopBySun": 0, "AstroObject": 9, "FixedStarRa": 101.28,
  "FixedStarDec": -16.72, "OnOffOffset": 2.25, "OnOffEnabled": 1,
  "NoiseCalEnabled": 1, "NoiseCalPeriod": 3600, "NoiseCalTriggerMode": 1, "NoiseCalLogFile": 0,
  "NoiseCalReceiver1": 1, "NoiseCalReceiver2": 2,
  "DetectorVoltageRecording": 1, "RetrievalNames": ["STAR_ONLY"]
})json";

} // namespace mdftest
