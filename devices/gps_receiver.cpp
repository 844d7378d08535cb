// The GPS receiver's operations: position, time, clock setting and the satellites in view.
#include "core/config/hardware_config.h"
#include "core/console_screen.h"
#include "core/platform/platform.h"
#include "core/state.h"
#include "devices/gps.h"
#include "devices/rtc.h"
#include "hostlink/host_poll.h"
#include <cstdlib>
#include <cstring>

GpsState Gps;

namespace {

// The normal set turns on GLL and ZDA, which ReadGll and ReadZda look for; the satellite set turns
// on GSV alone. The receiver must be in the matching set before a search, or FindSentence runs to
// its limit.
const char* const NORMAL_OUTPUT_TYPE0 = "$PFEC,GPint,RMC00,GSV00,GSA00,GLL01,GGA00,ZDA01,VTG00";
const char* const SATELLITE_OUTPUT_TYPE0 = "$PFEC,GPint,RMC00,GSV01,GSA00,GLL00,GGA00,ZDA00,VTG00";
const char* const NORMAL_OUTPUT_TYPE1 = "@NC01000010";
const char* const SATELLITE_OUTPUT_TYPE1 = "@NC00010000";
// Each of these commands sets one sentence type, so a change of output takes a list of them.
const char* const NORMAL_OUTPUT_TYPE2[] = {
    "$PUBX,40,GLL,0,1,0,0,0,0",
    "$PUBX,40,ZDA,0,1,0,0,0,0",
    "$PUBX,40,GSV,0,0,0,0,0,0",
};
// Also turns off RMC, VTG, GSA and GGA, which the shorter list leaves as they are.
const char* const START_UP_OUTPUT_TYPE2[] = {
    "$PUBX,40,GLL,0,1,0,0,0,0", "$PUBX,40,ZDA,0,1,0,0,0,0", "$PUBX,40,RMC,0,0,0,0,0,0",
    "$PUBX,40,GSV,0,0,0,0,0,0", "$PUBX,40,VTG,0,0,0,0,0,0", "$PUBX,40,GSA,0,0,0,0,0,0",
    "$PUBX,40,GGA,0,0,0,0,0,0",
};
const char* const SATELLITE_OUTPUT_TYPE2[] = {
    "$PUBX,40,GLL,0,0,0,0,0,0",
    "$PUBX,40,ZDA,0,0,0,0,0,0",
    "$PUBX,40,GSV,0,1,0,0,0,0",
};

// Taking the array by reference lets the compiler supply its length, so the lists may differ in
// size.
template <size_t N> void SendAll(const char* const (&commands)[N]) {
    for (const char* command : commands)
        SendGpsCommand(command);
}

InstrumentTime GpsSeconds(const GpsTime& t) {
    return DateToSeconds(t.Yy, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

bool TimesDisagree(InstrumentTime t1, InstrumentTime t2) {
    // Compared as neighbours, 10 seconds apart still agree and 11 do not. The second test rejects
    // a pair that agrees on a time that is too early.
    return std::abs(t2 - t1) > GPS_TIME_TOLERANCE_S || t2 < GPS_EARLIEST_TIME;
}

// Reads sentences until an accepted one of the type: 1, 0 when the receiver stopped answering,
// 2 when `limit` sentences held none.
int32_t FindSentence(const char* type, int32_t limit) {
    // Sentences of other types and rejected ones use up the limit too. On 1 the sentence stands in
    // Gps.Sentence until the next read overwrites it, so it has to be parsed first.
    for (int32_t i = 0; i < limit; ++i) {
        if (!ReadGpsSentence()) return 0;
        if (SentenceAccepted(type)) return 1;
    }
    return 2;
}

} // namespace

void SendGpsNormalOutput(int atStartUp) {
    switch (HwConfig.GpsType) {
    case 0:
        SendGpsCommand(NORMAL_OUTPUT_TYPE0);
        break;
    case 1:
        SendGpsCommand(NORMAL_OUTPUT_TYPE1);
        break;
    default:
        if (atStartUp)
            SendAll(START_UP_OUTPUT_TYPE2);
        else
            SendAll(NORMAL_OUTPUT_TYPE2);
        break;
    }
}

void SendGpsSatelliteOutput() {
    switch (HwConfig.GpsType) {
    case 0:
        SendGpsCommand(SATELLITE_OUTPUT_TYPE0);
        break;
    case 1:
        SendGpsCommand(SATELLITE_OUTPUT_TYPE1);
        break;
    default:
        SendAll(SATELLITE_OUTPUT_TYPE2);
        break;
    }
}

int32_t ReadZda() {
    const int32_t found = FindSentence("ZDA", ZDA_SEARCH_SENTENCES);
    if (found != 1) return found;
    // A ZDA whose fields are empty or out of range (a receiver without a fix) is the receiver
    // saying that it has no time.
    GpsTime t;
    if (!ParseZda(Gps.Sentence, &t)) return 2;
    // Replaced only after a complete parse, so a failed read leaves the previous time in place.
    Gps.LastTime = t;
    return 1;
}

int32_t ReadGll() {
    const int32_t found = FindSentence("GLL", GLL_SEARCH_SENTENCES);
    if (found != 1) return found;
    // ParseGll's 1 or 2 is passed on as the result; the stored position changes only on 1.
    return ParseGll(Gps.Sentence, &Gps.Latitude, &Gps.Longitude);
}

// The result tells only about the position: a clock that could not be set still gives 1.
// SetClockFromGps returns at once while State.GpsPresent is 0, so that must be set before this
// call for the clock to be set.
int32_t CheckGps() {
    const int32_t position = ReadGll();
    if (position != 1) return position;
    SetClockFromGps();
    return 1;
}

// The clock is set only from two consecutive ZDA times that agree, so one garbled reading cannot
// change it. Any failed read gives up and leaves the clock as it was.
void SetClockFromGps() {
    if (State.GpsPresent == 0) return;
    // Taken before the reads and before SetRtc, to tell later whether the clock was put back.
    const InstrumentTime t0 = NowSeconds();
    HostPoll();
    if (ReadZda() != 1) return;
    InstrumentTime t1 = GpsSeconds(Gps.LastTime);
    if (ReadZda() != 1) return;
    InstrumentTime t2 = GpsSeconds(Gps.LastTime);
    // The pair slides by one reading each time. For readings good, bad, good, good, the first two
    // pairs disagree and the third agrees, after two extra reads.
    for (int32_t attempt = 0; attempt < GPS_CLOCK_ATTEMPTS && TimesDisagree(t1, t2); ++attempt) {
        t1 = t2;
        if (ReadZda() != 1) return;
        t2 = GpsSeconds(Gps.LastTime);
    }
    // The loop also ends when its attempts run out, so the last pair has to be tested again.
    if (TimesDisagree(t1, t2)) return;

    const GpsTime& t = Gps.LastTime;
    SetRtc(t.Yy, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    // The clock is read back and written again, up to ten more times, until it is within the
    // tolerance of t2. Both t and t2 come from the same last reading.
    for (int32_t i = 0;
         i < GPS_CLOCK_ATTEMPTS && std::abs(NowSeconds() - t2) > GPS_TIME_TOLERANCE_S; ++i)
        SetRtc(t.Yy, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    const bool set = std::abs(NowSeconds() - t2) <= GPS_TIME_TOLERANCE_S;
    // The clock went back: let the second it had already counted pass again.
    if (t0 > t2 && set) {
        // 30 waits of 50 ms make at least 1.5 seconds, more than the second to be repeated, and
        // the host is polled throughout.
        for (int i = 0; i < 30; ++i) {
            HostPoll();
            DelayMs(50);
        }
    }
    ShowText(55, 5, COLOR_LIGHT_BLUE, "%02d|%02d|%04d  %02d:%02d:%02d", t.Day, t.Month, t.Yy + 2000,
             t.Hour, t.Minute, t.Second);
}

// Switches the receiver to GSV for one cycle and back again. The count stays 0 unless the cycle
// completes, so a partial cycle is never handed out.
int32_t ReadSatellites(int32_t* prn, float* elevation, float* azimuth) {
    SendGpsSatelliteOutput();
    GsvCycle cycle;
    int32_t count = 0;
    for (int32_t read = 0; read < GSV_CYCLE_SENTENCES; ++read) {
        if (FindSentence("GSV", GSV_SEARCH_SENTENCES) != 1) break;
        // Messages may arrive in any order or begin in the middle of a cycle; one that comes twice
        // replaces the earlier copy under its number.
        AddGsvMessage(&cycle, Gps.Sentence, SentenceHasChecksum());
        if (GsvCycleComplete(cycle)) {
            count = GsvCycleSatellites(cycle, prn, elevation, azimuth, MAX_SATELLITES);
            break;
        }
    }
    // Reached after a failure as well, since the position and time reads depend on the normal
    // output.
    SendGpsNormalOutput(0);
    return count;
}

int32_t SelectSatellites(int32_t wantedPrn, int32_t allVisible, float minElevation,
                         float azimuthMin, float azimuthMax) {
    // The survivors are gathered in local copies, then written back over the front of the same
    // list in order of azimuth.
    int32_t prn[MAX_SATELLITES];
    float elevation[MAX_SATELLITES];
    float azimuth[MAX_SATELLITES];
    int32_t n = 0;
    bool wantedInView = false;
    const int32_t listed =
        Gps.SatelliteCount < MAX_SATELLITES ? Gps.SatelliteCount : MAX_SATELLITES;
    for (int32_t i = 0; i < listed; ++i) {
        const int32_t number = Gps.SatellitePrn[i];
        // Entries numbered outside 1 to 99 are ignored, whichever mode is chosen.
        if (number < 1 || number > 99) continue;
        if (!allVisible && number != wantedPrn) continue;
        if (number == wantedPrn) wantedInView = true;
        prn[n] = number;
        elevation[n] = Gps.SatelliteElevation[i];
        azimuth[n] = Gps.SatelliteAzimuth[i];
        ++n;
        if (!allVisible) break;
    }
    // Emptied before the checks, so that results 2 and 3 leave no targets behind.
    Gps.SatelliteCount = 0;
    // With allVisible set, a missing wanted satellite is no failure.
    if (!allVisible && !wantedInView) return 2;

    // Sorting indices moves one array instead of three and keeps number, elevation and azimuth
    // together. Azimuths 200, 50, 120 turn the order 0, 1, 2 into 1, 2, 0.
    int32_t order[MAX_SATELLITES];
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
        if (elevation[i] >= minElevation && azimuth[i] >= azimuthMin && azimuth[i] <= azimuthMax)
            order[kept++] = i;
    if (kept == 0) return 3;
    // Exchange sort by azimuth; equal azimuths keep their order.
    for (int32_t i = 0; i < kept - 1; ++i)
        for (int32_t j = 0; j < kept - 1 - i; ++j)
            if (azimuth[order[j]] > azimuth[order[j + 1]]) {
                const int32_t swap = order[j];
                order[j] = order[j + 1];
                order[j + 1] = swap;
            }
    // Reading from the copies matters here: within the list itself, an early write could destroy
    // an entry still to be moved.
    for (int32_t i = 0; i < kept; ++i) {
        Gps.SatellitePrn[i] = prn[order[i]];
        Gps.SatelliteElevation[i] = elevation[order[i]];
        Gps.SatelliteAzimuth[i] = azimuth[order[i]];
    }
    Gps.SatelliteCount = kept;
    return 1;
}

// Clears the list only; the station position, the last time and the stored sentence stay.
void ClearSatelliteTracks() {
    Gps.SatelliteCount = 0;
    std::memset(Gps.SatellitePrn, 0, sizeof Gps.SatellitePrn);
    std::memset(Gps.SatelliteElevation, 0, sizeof Gps.SatelliteElevation);
    std::memset(Gps.SatelliteAzimuth, 0, sizeof Gps.SatelliteAzimuth);
}
