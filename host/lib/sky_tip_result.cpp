/*
 * Turns the binary reply of a sky tipping into a SkyTipResult and renders that result as a text
 * table or as JSON. The decoder walks the reply strictly front to back, because the channel
 * counts, the angle count, the tipped flags and the success codes read earlier decide how many
 * bytes come later. The two renderers only read the finished struct and do not depend on each
 * other.
 */
#include "host/sky_tip_result.h"
#include "host/byte_reader.h"

#include <cstdio>
#include <sstream>

namespace qrvhost {

namespace {

// Indexed by type minus one: type 13 reads entry 12 and gives one channel and four.
constexpr std::pair<int, int> CHANNEL_COUNTS[18] = {{0, 7}, {7, 0}, {7, 7}, {2, 0}, {6, 7}, {2, 0},
                                                    {2, 0}, {2, 0}, {2, 1}, {3, 0}, {7, 7}, {7, 0},
                                                    {1, 4}, {1, 0}, {2, 0}, {2, 2}, {2, 7}, {6, 0}};

const char* SUCCESS_TEXT[3] = {"not fitted", "fitted", "updated"};

} // namespace

// A type outside 1 to 18 gives no channels instead of an error, so callers have to recognise {0,
// 0} themselves.
std::pair<int, int> RadiometerChannelCounts(int type) {
    if (type < 1 || type > 18) return {0, 0};
    return CHANNEL_COUNTS[type - 1];
}

// The reply does not carry n1 and n2, so wrong counts shift every later field. Each has to lie
// between 0 and 7, as the success codes reserve seven places per receiver.
SkyTipResult DecodeSkyTipResult(std::span<const uint8_t> reply, int n1, int n2) {
    ByteReader in(reply, "sky tipping result (C5)");
    SkyTipResult r;
    r.band[0] = in.u8("band 1");
    r.band[1] = in.u8("band 2");
    const int counts[2] = {n1, n2};
    for (int rx = 0; rx < 2; ++rx) {
        const int n = counts[rx];
        r.receivers[rx].resize(size_t(n));
        auto& ch = r.receivers[rx];
        // Values are stored quantity by quantity, not channel by channel: all gains, then all Tsys
        // and so on, hence the separate loops.
        for (int c = 0; c < n; ++c)
            ch[c].gain = in.i16("gain") / 5000000.0;
        for (int c = 0; c < n; ++c)
            ch[c].tsys = in.i16("Tsys") / 20.0;
        for (int c = 0; c < n; ++c)
            ch[c].tn = in.i16("Tn") / 20.0;
        for (int c = 0; c < n; ++c)
            ch[c].correlation = in.f32("correlation");
        for (int c = 0; c < n; ++c)
            ch[c].chiSquare = in.i16("chi^2") / 100.0;
    }
    const int angles = in.u8("angle count");
    for (int k = 0; k < angles; ++k)
        r.airmass.push_back(in.i16("air mass") / 1000.0);
    // All 14 codes are read whatever the channel counts; receiver 2 starts at index 7 even when
    // receiver 1 has fewer channels.
    for (int s = 0; s < 14; ++s)
        r.tauSuccess[s] = in.u8("success");
    for (int rx = 0; rx < 2; ++rx) {
        for (int c = 0; c < counts[rx]; ++c)
            r.receivers[rx][c].tauSuccess = r.tauSuccess[rx * 7 + c];
        // A receiver that was not tipped contributes no bytes here, so its vectors stay empty.
        if (!r.band[rx]) continue;
        for (int c = 0; c < counts[rx]; ++c) {
            SkyTipChannelResult& ch = r.receivers[rx][c];
            // There is one voltage more than there are angles: 10 angles give 11 voltages.
            for (int k = 0; k <= angles; ++k)
                ch.voltages.push_back(in.i16("voltage") / 10000.0);
            // Code 0 means that the opacities, variance and zenith opacity are absent; reading
            // them would consume the next channel's voltages.
            if (ch.tauSuccess == 0) continue;
            for (int k = 0; k < angles; ++k)
                ch.slantOpacity.push_back(in.i16("opacity") / 10000.0);
            ch.variance = in.f32("variance");
            ch.zenithOpacity = in.f32("zenith opacity");
        }
    }
    in.expectEnd();
    return r;
}

std::string FormatSkyTipResult(const SkyTipResult& r) {
    std::ostringstream out;
    char line[200];
    out << "air masses:";
    for (double m : r.airmass) {
        std::snprintf(line, sizeof line, " %.3f", m);
        out << line;
    }
    out << "\n";
    for (int rx = 0; rx < 2; ++rx) {
        if (r.receivers[rx].empty()) continue;
        out << "receiver " << rx + 1 << (r.band[rx] ? " (tipped)" : " (not tipped)") << "\n";
        out << "  ch  zenith tau  correlation   chi^2  result      gain      Tsys      Tn\n";
        for (size_t c = 0; c < r.receivers[rx].size(); ++c) {
            const SkyTipChannelResult& ch = r.receivers[rx][c];
            // Codes outside the text table are shown as "not fitted"; the JSON keeps the raw
            // number.
            const int s = ch.tauSuccess >= 0 && ch.tauSuccess <= 2 ? ch.tauSuccess : 0;
            std::snprintf(line, sizeof line,
                          "  %2zu  %10.5f  %11.6f  %6.2f  %-10s %9.6f  %8.2f  %6.2f\n", c,
                          double(ch.zenithOpacity), double(ch.correlation), ch.chiSquare,
                          SUCCESS_TEXT[s], ch.gain, ch.tsys, ch.tn);
            out << line;
        }
    }
    return out.str();
}

nlohmann::ordered_json SkyTipResultToJson(const SkyTipResult& r) {
    nlohmann::ordered_json j;
    j["airmass"] = r.airmass;
    for (int rx = 0; rx < 2; ++rx) {
        nlohmann::ordered_json channels = nlohmann::ordered_json::array();
        for (const SkyTipChannelResult& ch : r.receivers[rx]) {
            channels.push_back({{"zenith_opacity", ch.zenithOpacity},
                                {"correlation", ch.correlation},
                                {"chi_square", ch.chiSquare},
                                {"success", ch.tauSuccess},
                                {"gain", ch.gain},
                                {"tsys", ch.tsys},
                                {"tn", ch.tn},
                                {"voltages", ch.voltages},
                                {"slant_opacity", ch.slantOpacity}});
        }
        j["receiver" + std::to_string(rx + 1)] = {{"tipped", r.band[rx] != 0},
                                                  {"channels", channels}};
    }
    return j;
}

} // namespace qrvhost
