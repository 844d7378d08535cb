// The labelled text lines of the definition logs: the decoding log COM_READ.LOG and the upload
// log COM.LOG share them. Each is a printf format; the writer appends CR LF.
#pragma once

namespace mdflabel {

// The thirteen conversions match MDF_PRODUCTS, so a longer selector list needs another %d here.
// Mdf.Products has a fourteenth entry, the copy of DetectorVoltageRecording, which has no place in
// this line; that setting has its own YES and NO lines further down.
constexpr const char* PRODUCTS = "Products: %d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d";
// %s sets no length limit, so the name passed in has to end in NUL.
constexpr const char* FILE_NAME = "Messfilename: %s";
// Integration-time lines by product; product 5 has none.
constexpr const char* INTEGRATION_TIME[13] = {
    "Integrationszeit (LWP): %d", "Integrationszeit (IWV): %d", "Integrationszeit (ATN): %d",
    "Integrationszeit (HKD): %d", "Integrationszeit (SPC): %d", nullptr,
    "Integrationszeit (HPC): %d", "Integrationszeit (TPC): %d", "Integrationszeit (TPB): %d",
    "Integrationszeit (MET): %d", "Integrationszeit (IRR): %d", "Integrationszeit (BLB): %d",
    "Integrationszeit (BRT): %d",
};

constexpr const char* UTC_FLAG = "UTC Flag: %d";
constexpr const char* LOCAL_TIME_SHIFT = "Local Time Shift: %d";
constexpr const char* START_FLAG = "Meas. Start Flag: %d";
constexpr const char* START_TIME = "Startzeit: %d";
constexpr const char* SMOOTHING_TS = "Data Smoothing TS: %d";
// The value is padded to five characters with one decimal, so the default of 70.0 prints with one
// leading space. A longer number widens the field and is not cut.
constexpr const char* HUMIDITY_THRESHOLD = "Feuchteschwellwert: %5.1f";
constexpr const char* TERMINATION_MODE = "Terminierung der Messung: %d";
constexpr const char* STOP_MODE = "Stop Mode: %d";
constexpr const char* DURATION = "Dauer: %d";
constexpr const char* STOP_TIME = "Zeitpunkt: %d";
constexpr const char* FILE_PERIOD = "Alle Stunden: %d";
constexpr const char* FILE_NAME_MODE = "Darstellungs-Mode: %d";
constexpr const char* STORE_DATA = "Datensicherungsflag: %d";
constexpr const char* AUTONOMOUS = "Autarke Rad. Operation: %d";

// The mode lines hold no conversion and suit MdfLogText. The constant and general modes begin with
// "Scanning Mode:", the satellite and astro modes with "Scan mode:", so a search of the log has to
// allow for both.
constexpr const char* MODE_CONSTANT = "Scanning Mode: Constant Angle";
constexpr const char* CONSTANT_ANGLE = "konstanter Winkel: %9.1f";
constexpr const char* MODE_GENERAL = "Scanning Mode: General Scan";
constexpr const char* SCAN_COUNT = "Anzahl der Scandefinitionen: %d";
// The dots are printed as they stand: this line and the other scan and frame lines that end in
// them take a single value, not the whole table.
constexpr const char* SCAN_START_ELEVATION = "Startwinkel: %5.1f,...";
constexpr const char* SCAN_STOP_ELEVATION = "Stopwinkel: %5.1f,...";
constexpr const char* SCAN_ELEVATION_STEP =
    "Inkrementalwinkel (Elev.) der Scandefinitionen: %5.1f,...";
constexpr const char* SCAN_START_AZIMUTH = "Startwinkel (Azimut): %5.1f,...";
constexpr const char* SCAN_STOP_AZIMUTH = "Stopwinkel (Azimut): %5.1f,...";
constexpr const char* SCAN_AZIMUTH_STEP = "Inkrementalwinkel (Azimut): %5.1f,...";
// Samples and frame values are int32_t and use %d, while the scan angles use %5.1f. An argument of
// the wrong kind is undefined behaviour in printf.
constexpr const char* SCAN_SAMPLES = "Samples der Scandefinitionen: %d,...";
constexpr const char* FRAME_COUNT = "Anzahl der Framedefinitionen: %d";
constexpr const char* FRAME_START = "Startscans: %d,...";
constexpr const char* FRAME_STOP = "Stopscans: %d,...";
constexpr const char* FRAME_REPETITIONS = "Wiederholungen der Framedefinitionen: %d,...";
constexpr const char* MODE_SATELLITE = "Scan mode: Satellite Tracking";
constexpr const char* MODE_ASTRO = "Scan mode: Astro Tracking";
constexpr const char* ASTRO_LOWEST_START = "Lowest elevation start angle: %5.1f";
constexpr const char* ASTRO_LOWEST_STOP = "Lowest elevation stop angle: %5.1f";
// The text names minutes, while the AstroCalInterval field is declared in seconds. The format
// converts nothing, so a field value of 600 has to be divided by 60 before it is printed as 10
// min.
constexpr const char* ASTRO_CAL_INTERVAL = "Internal calibration interval during tracking: %d min";
constexpr const char* ASTRO_START_BY_SUN = "Trigger tracking start by sun elevation: %d";
constexpr const char* ASTRO_STOP_BY_SUN = "Trigger tracking stop by sun elevation: %d";
// The %d at the front is the one conversion; the numbers after it are a fixed legend. Object 9 is
// the case that the two fixed star lines below describe.
constexpr const char* ASTRO_OBJECT =
    "Astro-scan object: %d   ,0=Sun, 1=Moon, 2=Mercury, 3=Venus, "
    "4=Mars, 5=Jupiter, 6=Saturn, 7=Uranus, 8=Neptune, 9=Fixed Star";
// Six characters hold an angle such as 359.99 without widening the field.
constexpr const char* FIXED_STAR_RA = "Fixed star right ascension: %6.2f DEG";
constexpr const char* FIXED_STAR_DEC = "Fixed star declination: %6.2f DEG";
// The minus sign asks for left alignment, but no width is given, so nothing is padded: 2.5 prints
// as 2.50.
constexpr const char* ON_OFF_OFFSET = "ON / OFF switching offset angle: %-.2f DEG";
constexpr const char* ON_OFF_ENABLED = "ON / OFF switching enabled / disabled: %d";

constexpr const char* REL_CAL_ENABLED = "Rel. Kal. Aktivierung/Deaktivierung: %d";
constexpr const char* REL_CAL_PERIOD = "Periode in Sekunden (Rel. Cal.): %d";
constexpr const char* REL_CAL_TRIGGER = "Trigger Mode (Rel. Cal.): %d";
constexpr const char* REL_CAL_INT_TIME = "Int Time (Rel. Cal.): %d";
constexpr const char* NOISE_CAL_ENABLED = "Noise Kal. Aktivierung/Deaktivierung: %d";
constexpr const char* NOISE_CAL_PERIOD = "Periode in Sekunden (Noise Cal.): %d";
constexpr const char* NOISE_CAL_TRIGGER = "Trigger Mode (Noise Cal.): %d";
constexpr const char* NOISE_CAL_LOG_FILE = "Log File (Noise Cal.): %d";
// Receiver 1 is logged as the humidity profiler and receiver 2 as the temperature profiler. Both
// lines take a plain %d, so swapped arguments would compile and go unnoticed.
constexpr const char* NOISE_CAL_RECEIVER1 = "Hum. Profiler (Noise Cal.): %d";
constexpr const char* NOISE_CAL_RECEIVER2 = "Temp. Profiler (Noise Cal.): %d";

constexpr const char* SKY_TIP_ENABLED = "Sky-Tipping Master Enable/Disable: %d";
// The matching flags for the two bands are in RunControl, unlike the other sky tipping settings,
// which are fields of Mdf.
constexpr const char* SKY_TIP_BAND1 = "F1-Band enabled/disabled: %d";
constexpr const char* SKY_TIP_BAND2 = "F2-Band enabled/disabled: %d";
constexpr const char* SKY_TIP_ANGLE_COUNT = "Anzahl Winkel: %d";
// Takes two values with literal dots between them, so two arguments are needed even for a single
// angle. The values 90.0 and 19.2 give "Winkel:  90.0,..., 19.2".
constexpr const char* SKY_TIP_ANGLES = "Winkel: %5.1f,...,%5.1f";
constexpr const char* SKY_TIP_AZIMUTH = "Azimut Winkel: %5.1f";
constexpr const char* SKY_TIP_PERIODE = "SkyTipPeriode: %d sec";
constexpr const char* SKY_TIP_REFERENCE = "SkyTipReference: %d";
// The twelve sky tipping switches, in file order.
constexpr const char* SKY_TIP_SWITCHES[12] = {
    "SkyTipStartMode: %d",     "SkyTipBilateral: %d",   "SkyTipStoreChi: %d",
    "SkyTipStoreZenit: %d",    "SkyTipStoreCorr: %d",   "SkyTipStoreVaria: %d",
    "SkyTipStoreBadCal: %d",   "SkyTipAppend: %d",      "MASkyTipZenitThresh: %d",
    "MASkyTipVariaThresh: %d", "MASkyTipChiThresh: %d", "MASkyTipCorrThresh: %d",
};
// Each entry takes two values, matching the receiver 1 and receiver 2 elements of the threshold
// fields. The order is Zenit, Varia, Chi, Corr, whereas the store switches above run Chi, Zenit,
// Corr, Varia, so one index cannot serve both tables.
constexpr const char* MA_THRESHOLDS[4] = {
    "Schwellwerte MAZenitThresh: %9.4f, %9.4f",
    "Schwellwerte MAVariaThresh: %9.4f, %9.4f",
    "Schwellwerte MAChiThresh: %9.4f, %9.4f",
    "Schwellwerte MACorrThresh: %9.4f, %9.4f",
};

// The escape gives the single Latin-1 byte of the umlaut, whatever the encoding of the source. It
// ends before the r because r is not a hexadecimal digit; a letter from a to f there would be
// taken into the number.
constexpr const char* SMOOTHING_HS = "Flag f\xFCr Data Smoothing HS: %d";
constexpr const char* TPBL_PERIODE = "TPBL-Periode: %d";
constexpr const char* TMR_FLAG = "Tmr Flag: %d";
constexpr const char* F_ANZ_TMR = "FAnzTmr: %d";
constexpr const char* ANG_ANZ_TMR = "AngAnzTmr: %d";
constexpr const char* RET_TYPE_TMR = "RetTypeTmr: %d";
constexpr const char* F_TMR = "FTmr: %6.3f, ...";
constexpr const char* ANGS_TMR = "AngsTmr: %6.2f, ...";
constexpr const char* OFFSET_TMR = "OffsetTmr: %6.2f, ...";
// Needs an int and then two floating-point values; the empty brackets are plain text. Table 1 with
// 0.5 and -0.25 gives "SensorLTmr[1][]:  0.500, ...,-0.250".
constexpr const char* SENSOR_L_TMR = "SensorLTmr[%d][]: %6.3f, ...,%6.3f";
constexpr const char* SENSOR_Q_TMR = "SensorQTmr[%d][]: %6.3f, ...,%6.3f";

// A YES and NO pair like this fits MdfLogYesNo, which writes the chosen text with fputs. A
// conversion added to it would appear in the log unexpanded.
constexpr const char* DETECTOR_VOLTAGE_YES = "Detector Voltage Recording: YES";
constexpr const char* DETECTOR_VOLTAGE_NO = "Detector Voltage Recording: NO";
// Same index order as MA_THRESHOLDS: entry 2 is the Chi line in both tables. Keep the two orders
// alike if one index is used for both.
constexpr const char* SL_THRESHOLDS[4] = {
    "Schwellwerte SLZenitThresh: %9.4f, %9.4f",
    "Schwellwerte SLVariaThresh: %9.4f, %9.4f",
    "Schwellwerte SLChiThresh: %9.4f, %9.4f",
    "Schwellwerte SLCorrThresh: %9.4f, %9.4f",
};
// 0xB0 is the degree sign in Latin-1. In code page 437, which the console table follows, that byte
// is a shaded block and the degree sign is 0xF8, so the text suits the log but not PutText.
constexpr const char* CONST_IRR_ELEVATION = "Const. IRR Elevation: %4.1f\xB0";
constexpr const char* IRR_COUPLING_YES = "IRR Elevation Coupling: YES";
constexpr const char* IRR_COUPLING_NO = "IRR Elevation Coupling: NO";
constexpr const char* AVERAGER_ENABLED = "Sky tipping averager: ENABLED";
constexpr const char* AVERAGER_DISABLED = "Sky tipping averager: DISABLED";
constexpr const char* AVERAGER_DEPTH = "Averager depth: %d";
// The quality setting has three possible lines, so the two-way choice of MdfLogYesNo cannot cover
// it.
constexpr const char* QUALITY_FLAGGED = "Data Quality Management: data flagged";
constexpr const char* QUALITY_LOW = "Data Quality Management: low quality data ignored";
constexpr const char* QUALITY_LOW_MEDIUM =
    "Data Quality Management: low and medium quality data ignored";
constexpr const char* INTERFERENCES_YES = "Remove Interferences: YES";
constexpr const char* INTERFERENCES_NO = "Remove Interferences: NO";
constexpr const char* RAIN_SKYDIP_YES = "Skydip controlled by Rainflag: YES";
constexpr const char* RAIN_SKYDIP_NO = "Skydip controlled by Rainflag: NO";
constexpr const char* BLOWER_YES = "Blower heater always turned on: YES";
constexpr const char* BLOWER_NO = "Blower heater always turned on: NO";
constexpr const char* NIGHT_SKYDIPS_YES = "Skydips only at night: YES";
constexpr const char* NIGHT_SKYDIPS_NO = "Skydips only at night: NO";
constexpr const char* RETRIEVAL_COUNT = "Number of retrievals: %d";
// The # stands before the percent sign and is therefore printed, not read as a flag: number 2 and
// name ABC give "Retrieval #2: ABC". The name must end in NUL.
constexpr const char* RETRIEVAL = "Retrieval #%d: %s";
constexpr const char* BL_HUMIDITY_YES = "BL Scan Humidity Retrieval: YES";
constexpr const char* BL_HUMIDITY_NO = "BL Scan Humidity Retrieval: NO";
constexpr const char* BL_TEMPERATURE_YES = "BL Scan Temperature Retrieval: YES";
constexpr const char* BL_TEMPERATURE_NO = "BL Scan Temperature Retrieval: NO";
constexpr const char* BL_ANGLE_COUNT = "Number of BL Scan Angles: %d";
// This is only text for the log; writing it closes nothing.
constexpr const char* CLOSED = "fclose(MDFstream)";

} // namespace mdflabel
