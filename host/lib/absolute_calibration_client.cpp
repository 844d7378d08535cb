/*
 * Builds the parameter bytes that start an absolute calibration and turns the binary replies into
 * physical values. Numbers travel as scaled integers, so the encoder multiplies and rounds while
 * the decoders divide by the matching factor. The two summary decoders share the header and value
 * readers but walk the tables in different orders, and both rely on the caller's channel counts to
 * know where each table ends. Their results can then be set side by side as a text table.
 */
#include "host/lib/absolute_calibration_client.h"
#include "host/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace qrvhost {

namespace {

// Low byte first; the cast to unsigned keeps the shifts well defined for negative values.
void PutI32(Bytes& b, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void ReadHeader(ByteReader& r, CalibrationSummary& s) {
    s.radiometerType = r.u8("radiometer type");
    s.calibrated[0] = r.u8("receiver 1 calibrated");
    s.calibrated[1] = r.u8("receiver 2 calibrated");
    s.times[0] = r.u32("receiver 1 time");
    s.times[1] = r.u32("receiver 2 time");
    static const double factors[4] = {100.0, 50.0, 100.0, 100.0};
    // The eight values come in pairs, k / 2 being the pair: k = 2 and 3 are unsigned pressures in
    // steps of 1/50, the others signed hundredths.
    for (int k = 0; k < 8; ++k)
        s.header[k] = k / 2 == 1 ? r.u16("pressure") / 50.0 : r.i16("header") / factors[k / 2];
}

void ReadValues(ByteReader& r, std::vector<double>& out, int n, double factor, const char* what) {
    out.clear();
    for (int c = 0; c < n; ++c)
        out.push_back(r.i16(what) / factor);
}

constexpr double GAIN_FACTOR = 5000000.0, TN_FACTOR = 10.0, TSYS_FACTOR = 10.0,
                 ALPHA_FACTOR = 10000.0;

} // namespace

bool HasManualTargetChange(int type) {
    return type == 4 || type == 11 || type == 12 || type == 13;
}

// The layout varies in length: each optional value is preceded by a flag byte and left out when
// not given. Bad input throws std::invalid_argument.
Bytes EncodeAbsoluteCalibrationStart(const AbsoluteCalibrationStart& s, int type) {
    if (s.integrationsPerPhase < 4 || s.integrationsPerPhase > 150)
        throw std::invalid_argument("N must lie between 4 and 150");
    if (!s.receiver1 && !s.receiver2) throw std::invalid_argument("no receiver to calibrate");
    Bytes b{uint8_t(s.coldSide ? 1 : 0)};
    PutI32(b, s.integrationsPerPhase);
    b.push_back(s.receiver1 ? 1 : 0);
    b.push_back(s.receiver2 ? 1 : 0);
    if (HasManualTargetChange(type)) {
        // This flag is inverted compared with the pressure flag: 0 announces a temperature, 1
        // means none follows.
        b.push_back(s.hotLoadK ? 0 : 1);
        if (s.hotLoadK) {
            // Sent as signed hundredths of a degree Celsius: 300.15 K gives 2700, bytes 8C 0A.
            const double centi = std::round((*s.hotLoadK - 273.15) * 100.0);
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(centi >= -32768 && centi <= 32767))
                throw std::invalid_argument("hot load temperature out of range");
            PutU16(b, uint32_t(int32_t(centi)) & 0xFFFF);
        }
    } else if (s.hotLoadK) {
        throw std::invalid_argument("this radiometer type measures its hot load itself");
    }
    b.push_back(s.pressureHpa ? 1 : 0);
    if (s.pressureHpa) {
        // 1000 hPa becomes 50000, which needs the unsigned 16 bits; the upper limit is about
        // 1310.7 hPa.
        const double p = std::round(*s.pressureHpa * 50.0);
        if (!(p >= 0 && p <= 65535)) throw std::invalid_argument("pressure out of range");
        PutU16(b, uint32_t(p));
    }
    return b;
}

AbsoluteCalibrationStartReply DecodeAbsoluteCalibrationStartReply(std::span<const uint8_t> reply) {
    ByteReader r(reply, "absolute calibration start reply");
    AbsoluteCalibrationStartReply out;
    out.ln2K = r.i16("LN2 temperature") / 100.0;
    out.hotLoadK = r.u16("hot load temperature") / 100.0;
    out.elevation = r.i16("elevation") / 100.0;
    r.expectEnd();
    return out;
}

CalibrationSummary DecodeStoredCalibrationSummary(std::span<const uint8_t> reply,
                                                  const int channels[2]) {
    ByteReader r(reply, "stored calibration summary");
    CalibrationSummary s;
    s.present = r.u8("status") == 1;
    // With any status but 1 the rest of the reply is neither read nor checked.
    if (!s.present) return s;
    ReadHeader(r, s);
    for (int x = 0; x < 2; ++x)
        if (channels[x] > 0) r.u8("calibrated channels");
    const double factors[4] = {GAIN_FACTOR, TN_FACTOR, TSYS_FACTOR, ALPHA_FACTOR};
    std::vector<double>* tables[4] = {s.gain, s.tn, s.tsys, s.alpha};
    // Grouped by quantity: Gain of both receivers, then Tn of both, and so on.
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 2; ++x)
            ReadValues(r, tables[k][x], channels[x], factors[k], "values");
    r.expectEnd();
    return s;
}

CalibrationSummary DecodeMemoryCalibrationSummary(std::span<const uint8_t> reply,
                                                  const int channels[2]) {
    ByteReader r(reply, "calibration summary");
    CalibrationSummary s;
    s.present = true;
    ReadHeader(r, s);
    // Grouped by receiver here: all four tables of receiver 1 come before those of receiver 2.
    for (int x = 0; x < 2; ++x) {
        ReadValues(r, s.gain[x], channels[x], GAIN_FACTOR, "Gain");
        ReadValues(r, s.tn[x], channels[x], TN_FACTOR, "Tn");
        ReadValues(r, s.tsys[x], channels[x], TSYS_FACTOR, "Tsys");
        ReadValues(r, s.alpha[x], channels[x], ALPHA_FACTOR, "Alpha");
    }
    r.expectEnd();
    return s;
}

std::string FormatCalibrationComparison(const CalibrationSummary& fresh,
                                        const CalibrationSummary& previous) {
    std::string out = "receiver channel   Gain new / old            Tsys new / old     "
                      "Tn new / old       Alpha new / old\n";
    char line[200];
    for (int x = 0; x < 2; ++x) {
        // The Gain table sets the row count, so the other fresh tables must be at least as long,
        // as both decoders leave them.
        for (size_t c = 0; c < fresh.gain[x].size(); ++c) {
            // Yields NAN, printed as such, when there is no previous calibration or it has fewer
            // channels.
            auto old = [&](const std::vector<double>* t) {
                return previous.present && c < t[x].size() ? t[x][c] : NAN;
            };
            std::snprintf(line, sizeof line,
                          "%8d %7zu   %.6f / %.6f   %7.1f / %7.1f   %7.1f / %7.1f   %.4f / %.4f\n",
                          x + 1, c + 1, fresh.gain[x][c], old(previous.gain), fresh.tsys[x][c],
                          old(previous.tsys), fresh.tn[x][c], old(previous.tn), fresh.alpha[x][c],
                          old(previous.alpha));
            out += line;
        }
    }
    return out;
}

} // namespace qrvhost
