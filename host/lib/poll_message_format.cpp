// The decoded poll message as JSON and as readable text.
#include "host/instrument_time.h"
#include "host/latin1_text.h"
#include "host/poll_message.h"

#include <cstdio>
#include <sstream>

namespace qrvhost {

namespace {

// The satellite's source letter as text (any byte the instrument sent).
std::string SourceText(int source) {
    std::string text;
    AppendLatin1(&text, uint8_t(source));
    return text;
}

using Json = nlohmann::ordered_json;

const char* ModeName(int mode) {
    switch (mode) {
    case 0:
        return "standby";
    case 1:
        return "running";
    case 2:
        return "calibrating";
    case 3:
        return "halted";
    case 4:
        return "absolute calibration";
    case 10:
        return "measurement requested";
    case 14:
        return "waiting for object";
    case 15:
        return "waiting for trigger";
    default:
        return "unknown";
    }
}

std::string When(uint32_t t) {
    return FormatCalendar(InstrumentTimeToCalendar(t));
}

template <typename T> void Put(Json& j, const char* key, const std::optional<T>& v) {
    if (v) j[key] = *v;
}

Json ToJson(const DefinitionSummary& d) {
    Json j;
    j["products"] = d.products;
    j["filePeriods"] = d.filePeriods;
    j["batchLength"] = d.batchLength;
    j["definitionNumber"] = d.definitionNumber;
    j["runningIndex"] = d.runningIndex;
    j["options"] = d.options;
    j["scanMode"] = d.scanMode;
    j["skyTipAngles"] = d.skyTipAngles;
    j["dataQualityManagement"] = d.dataQualityManagement;
    j["removeInterferences"] = d.removeInterferences;
    j["relCal"] = {{"last", d.lastRelCal},
                   {"next", d.nextRelCal},
                   {"intTime", d.relCalIntTime},
                   {"period", d.relCalPeriod}};
    j["noiseCal"] = {
        {"last", d.lastNoiseCal}, {"next", d.nextNoiseCal}, {"period", d.noiseCalPeriod}};
    j["skyTip"] = {{"last", d.lastSkyTip}, {"next", d.nextSkyTip}, {"period", d.skyTipPeriod}};
    j["corrThresh"] = {d.corrThresh[0], d.corrThresh[1]};
    j["chiThresh"] = {d.chiThresh[0], d.chiThresh[1]};
    j["skydipsOnlyAtNight"] = d.skydipsOnlyAtNight;
    if (d.satelliteFlags) {
        j["satellite"] = {{"flags", *d.satelliteFlags},
                          {"trackPeriod", d.satTrackPeriod},
                          {"prn", d.satPrn},
                          {"minElevation", d.satMinElevation},
                          {"azimuthMin", d.satAzimuthMin},
                          {"azimuthMax", d.satAzimuthMax},
                          {"reserved", d.satReserved}};
    }
    j["retrievals"] = d.retrievals;
    j["blHumidityRetrieval"] = d.blHumidityRetrieval;
    j["blTemperatureRetrieval"] = d.blTemperatureRetrieval;
    j["blAngles"] = d.blAngles;
    Json times = Json::object();
    for (const auto& [product, seconds] : d.integrationTimes)
        times[std::to_string(product)] = seconds;
    j["integrationTimes"] = times;
    return j;
}

Json ToJson(const DetectorVoltageBlock& d) {
    Json j{{"time", d.time},
           {"voltages1", d.voltages1},
           {"voltages2", d.voltages2},
           {"elevation", d.elevation},
           {"azimuth", d.azimuth},
           {"targetTemperature", d.targetTemperature},
           {"statusWord", d.statusWord},
           {"flags", d.flags}};
    if (!d.gain.empty()) j["gain"] = d.gain;
    if (!d.tsys.empty()) j["tsys"] = d.tsys;
    if (!d.tn.empty()) j["tn"] = d.tn;
    Put(j, "airTemperature", d.airTemperature);
    Put(j, "pressure", d.pressure);
    Put(j, "humidity", d.humidity);
    if (!d.irr.empty()) j["irr"] = d.irr;
    return j;
}

Json ToJson(const ScanSummaryBlock& s) {
    Json j{{"midTime", s.midTime}, {"angles", s.angles}, {"content", s.content}};
    Put(j, "positions", s.positions);
    return j;
}

} // namespace

nlohmann::ordered_json PollMessageToJson(const PollMessage& m) {
    Json j;
    Put(j, "ackWait", m.ackWait);
    Put(j, "requestedElevation", m.requestedElevation);
    Put(j, "requestedAzimuth", m.requestedAzimuth);
    j["motionFlags"] = m.motionFlags;
    Put(j, "movingElevation", m.movingElevation);
    Put(j, "movingExtAxis", m.movingExtAxis);
    Put(j, "movingIrr", m.movingIrr);
    Put(j, "movingAzimuth", m.movingAzimuth);
    j["trackPhase"] = m.trackPhase;
    Put(j, "nextTrackTime", m.nextTrackTime);
    Put(j, "triggerWait", m.triggerWait);
    if (m.satellites)
        j["satellites"] = {{"numbers", m.satellites->numbers},
                           {"elevations", m.satellites->elevations},
                           {"azimuths", m.satellites->azimuths},
                           {"status", m.satellites->status}};
    if (!m.complete) return j;
    j["time"] = m.time;
    j["timeText"] = When(m.time);
    if (m.definition) j["definition"] = ToJson(*m.definition);
    j["housekeepingFlags"] = m.housekeepingFlags;
    if (const auto& t = m.receiverTemperatures) {
        j["receiverTemperatures"] = {{"receiver1", t->receiver1}, {"receiver2", t->receiver2},
                                     {"target", t->target},       {"drift1", t->drift1},
                                     {"drift2", t->drift2},       {"statusWord", t->statusWord}};
        Put(j["receiverTemperatures"], "target2", t->target2);
    }
    if (const auto& v = m.meteo)
        j["meteo"] = {{"airTemperature", v->airTemperature},
                      {"pressure", v->pressure},
                      {"humidity", v->humidity},
                      {"windSpeed", v->windSpeed},
                      {"windDirection", v->windDirection},
                      {"freeDiskKB", v->freeDiskKB}};
    j["elevation"] = m.elevation;
    j["irrAngle"] = m.irrAngle;
    j["azimuth"] = m.azimuth;
    j["activityFlags"] = m.activityFlags;
    Put(j, "calibrationEvents", m.calibrationEvents);
    auto event = [&](const char* key, const std::optional<CalibrationEvent>& e) {
        if (e) j[key] = {{"last", e->last}, {"next", e->next}};
    };
    event("relCal", m.relCal);
    event("noiseCal", m.noiseCal);
    event("skyTip", m.skyTip);
    Put(j, "startTime", m.startTime);
    j["operatingMode"] = m.operatingMode;
    j["operatingModeText"] = ModeName(m.operatingMode);
    j["newRecords"] = m.newRecords;
    Put(j, "blockMaskB", m.blockMaskB);
    Put(j, "blockMaskA", m.blockMaskA);
    if (const auto& f = m.filePeriod)
        j["filePeriod"] = {{"periodStart", f->periodStart},
                           {"measurementStart", f->measurementStart},
                           {"nextPeriodStart", f->nextPeriodStart},
                           {"baseName", f->baseName}};
    if (const auto& h = m.housekeeping) {
        Json b{{"time", h->time}, {"radiometerType", h->radiometerType}, {"mask", h->mask}};
        Put(b, "longitude", h->longitude);
        Put(b, "latitude", h->latitude);
        Put(b, "hotLoad1", h->hotLoad1);
        Put(b, "hotLoad2", h->hotLoad2);
        Put(b, "receiver1", h->receiver1);
        Put(b, "receiver2", h->receiver2);
        Put(b, "stability1", h->stability1);
        Put(b, "stability2", h->stability2);
        Put(b, "freeDiskKB", h->freeDiskKB);
        Put(b, "statusWord", h->statusWord);
        j["housekeeping"] = b;
    }
    if (const auto& b = m.boundaryLayer)
        j["boundaryLayer"] = {{"time", b->time}, {"flags", b->flags}, {"channels", b->channels}};
    if (const auto& b = m.brightness)
        j["brightness"] = {{"time", b->time},
                           {"rain", b->rain},
                           {"temperatures", b->temperatures},
                           {"elevation", b->elevation},
                           {"azimuth", b->azimuth}};
    if (const auto& b = m.meteoBlock) {
        Json mb{{"sensorByte", b->sensorByte},
                {"time", b->time},
                {"rain", b->rain},
                {"pressure", b->pressure},
                {"airTemperature", b->airTemperature},
                {"humidity", b->humidity}};
        Put(mb, "windSpeed", b->windSpeed);
        Put(mb, "windDirection", b->windDirection);
        j["meteoBlock"] = mb;
    }
    if (const auto& b = m.infrared) {
        double e = 0, a = 0;
        UnpackAngles(b->packedAngle, &e, &a);
        j["infrared"] = {{"time", b->time},
                         {"rain", b->rain},
                         {"temperatures", b->temperatures},
                         {"elevation", e},
                         {"azimuth", a}};
    }
    if (m.continuousScan) j["continuousScan"] = ToJson(*m.continuousScan);
    if (m.azimuthSweep) j["azimuthSweep"] = ToJson(*m.azimuthSweep);
    if (const auto& s = m.satellite)
        j["satellite"] = {{"source", SourceText(s->source)},
                          {"satellite", s->satellite},
                          {"elevation", s->elevation},
                          {"azimuth", s->azimuth}};
    if (m.detectorVoltages) j["detectorVoltages"] = ToJson(*m.detectorVoltages);
    return j;
}

std::string FormatBrightnessLine(const PollMessage& m) {
    if (!m.brightness) return "";
    std::ostringstream out;
    out << When(m.brightness->time) << "  " << ModeName(m.operatingMode);
    char text[32];
    std::snprintf(text, sizeof text, "  el %5.1f az %5.1f", m.brightness->elevation,
                  m.brightness->azimuth);
    out << text;
    for (double t : m.brightness->temperatures) {
        std::snprintf(text, sizeof text, " %7.2f", t);
        out << text;
    }
    return out.str();
}

std::string FormatPollMessage(const PollMessage& m) {
    std::ostringstream out;
    if (m.ackWait && *m.ackWait == 1) {
        out << "Waiting for acknowledgement of elevation " << *m.requestedElevation << ", azimuth "
            << *m.requestedAzimuth << "\n";
        return out.str();
    }
    out << "Motion flags: " << m.motionFlags << "\n";
    if (m.movingElevation) out << "Elevation (moving): " << *m.movingElevation << "\n";
    if (m.movingExtAxis) out << "External axis (moving): " << *m.movingExtAxis << "\n";
    if (m.movingIrr) out << "IRR axis (moving): " << *m.movingIrr << "\n";
    if (m.movingAzimuth) out << "Azimuth (moving): " << *m.movingAzimuth << "\n";
    out << "Track phase: " << m.trackPhase << "\n";
    if (!m.complete) return out.str();
    out << "Time: " << When(m.time) << "\n";
    out << "Mode: " << m.operatingMode << " (" << ModeName(m.operatingMode) << ")\n";
    if (m.startTime) out << "Start time: " << When(uint32_t(*m.startTime)) << "\n";
    if (m.definition)
        out << "Definition: " << m.definition->definitionNumber << " of "
            << m.definition->batchLength << ", scan mode " << m.definition->scanMode << "\n";
    out << "Elevation: " << m.elevation << "  IRR: " << m.irrAngle << "  Azimuth: " << m.azimuth
        << "\n";
    if (const auto& t = m.receiverTemperatures)
        out << "Receiver temperatures: " << t->receiver1 << " K, " << t->receiver2 << " K; target "
            << t->target << " K\n";
    if (const auto& v = m.meteo)
        out << "Air: " << v->airTemperature << " K, " << v->pressure << " hPa, " << v->humidity
            << " %\n";
    out << "New records: 0x" << std::hex << m.newRecords << std::dec << "\n";
    if (const auto& f = m.filePeriod)
        out << "Data files: " << f->baseName << " (period from " << When(uint32_t(f->periodStart))
            << ")\n";
    if (m.brightness) out << "Brightness temperatures: " << FormatBrightnessLine(m) << "\n";
    if (const auto& b = m.meteoBlock)
        out << "Meteo record: " << b->pressure << " hPa, " << b->airTemperature << " K, "
            << b->humidity << " %\n";
    if (const auto& b = m.infrared) {
        out << "Infrared:";
        for (double t : b->temperatures)
            out << " " << t;
        out << "\n";
    }
    if (m.housekeeping) out << "Housekeeping record at " << When(m.housekeeping->time) << "\n";
    if (const auto& b = m.boundaryLayer)
        out << "Boundary-layer scan at " << When(b->time) << ", flags 0x" << std::hex << b->flags
            << std::dec << ", " << b->channels.size() << " channels\n";
    // Scan summaries: start, stop and step of elevation and azimuth (continuous scan), or the
    // elevation and the azimuth's start, stop and step (azimuth sweep).
    const auto summary = [&out](const char* what, const ScanSummaryBlock& s) {
        out << what << " around " << When(s.midTime) << ":";
        for (double a : s.angles)
            out << " " << a;
        if (s.positions) out << ", " << *s.positions << " positions";
        out << "\n";
    };
    if (m.continuousScan) summary("Continuous scan", *m.continuousScan);
    if (m.azimuthSweep) summary("Azimuth sweep", *m.azimuthSweep);
    if (const auto& s = m.satellite)
        out << "Tracking satellite " << s->satellite << " (list from "
            << (s->source == 'G'   ? "GPS"
                : s->source == 'R' ? "trigger"
                                   : "-")
            << ") at elevation " << s->elevation << ", azimuth " << s->azimuth << "\n";
    if (m.detectorVoltages)
        out << "Detector voltages at " << When(m.detectorVoltages->time) << "\n";
    return out.str();
}

} // namespace qrvhost
