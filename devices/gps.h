// The GPS receiver on the second serial port: NMEA sentences in, proprietary set-up sentences
// out, the station position, the satellites in view and the time that sets the clock.
#pragma once

#include <cstdint>

constexpr int32_t MAX_SATELLITES = 100;
// Characters of a sentence kept after its '$' (the string end follows them).
constexpr int32_t GPS_SENTENCE_CHARS = 100;
// GSV messages of one cycle kept by their number, and the characters kept of each.
constexpr int32_t GSV_MAX_MESSAGES = 10;
constexpr int32_t GSV_MESSAGE_CHARS = 200;
// Sentences ReadGll looks through for a GLL, ReadSatellites for each GSV.
constexpr int32_t GLL_SEARCH_SENTENCES = 10;
constexpr int32_t GSV_SEARCH_SENTENCES = 20;
// ReadZda gives up after this many sentences without a ZDA, so that a receiver that sends
// none cannot hold the program: many seconds of the receiver's normal output (ZDA and GLL).
constexpr int32_t ZDA_SEARCH_SENTENCES = 20;
// ReadSatellites gives up on a cycle that has not completed after this many GSV sentences
// (each cycle has at most nine messages; a receiver may interleave several constellations).
constexpr int32_t GSV_CYCLE_SENTENCES = 40;
// GPS times before this (December 2007) are not believed.
constexpr int32_t GPS_EARLIEST_TIME = 220000000;
// Two consecutive GPS times further apart than this are read again.
constexpr int32_t GPS_TIME_TOLERANCE_S = 10;
constexpr int32_t GPS_CLOCK_ATTEMPTS = 10;

// The date and time of the last ZDA sentence that held one.
struct GpsTime {
    int32_t Hour = 0, Minute = 0, Second = 0, Day = 0, Month = 0, Yy = 0;
};

// The station position, the satellite list that satellite tracking works through, and the
// receiver's last sentence.
struct GpsState {
    float Latitude = 0.0f;
    float Longitude = 0.0f;
    int32_t SatelliteCount = 0;
    int32_t SatellitePrn[MAX_SATELLITES] = {};
    float SatelliteElevation[MAX_SATELLITES] = {};
    float SatelliteAzimuth[MAX_SATELLITES] = {};

    GpsTime LastTime;
    // The characters after '$' up to CR (at most 100), then the string end.
    char Sentence[GPS_SENTENCE_CHARS + 1] = {};
    int32_t SentenceLength = 0;
};

// One GSV cycle as it is collected: each message kept under its number 1..9.
struct GsvCycle {
    int32_t Total = 0;
    char Message[GSV_MAX_MESSAGES][GSV_MESSAGE_CHARS + 1] = {};
    int32_t HadChecksum[GSV_MAX_MESSAGES] = {};
    int32_t Seen[GSV_MAX_MESSAGES] = {};
};

extern GpsState Gps;

// The serial line and the sentence reader.
// One character from the receiver: 1, or 0 when none came within the character time-out.
int32_t ReadGpsChar(char* c);
// Sends the command's characters, CR and LF, each after the transmitter has emptied.
void SendGpsCommand(const char* command);
// Skips to '$' and stores the sentence in Gps.Sentence: 1, or 0 when the receiver stopped
// answering before a sentence began.
int32_t ReadGpsSentence();
// Whether the stored sentence is of the type ("ZDA") with a matching checksum, or none.
int32_t SentenceAccepted(const char* type);
int32_t SentenceHasChecksum();

// Parsing a stored sentence (accepted as its type).
// ZDA: 1 with the date and time when every field is present and in range, else 0.
int32_t ParseZda(const char* sentence, GpsTime* time);
// GLL: 1 with the position when its status is 'A', else 2 (the position is not touched).
int32_t ParseGll(const char* sentence, float* latitude, float* longitude);
// Keeps a GSV message under its number; 0 when its numbering is unreadable.
int32_t AddGsvMessage(GsvCycle* cycle, const char* sentence, int32_t hasChecksum);
int32_t GsvCycleComplete(const GsvCycle& cycle);
// The satellites of a complete cycle, at most `capacity`.
int32_t GsvCycleSatellites(const GsvCycle& cycle, int32_t* prn, float* elevation, float* azimuth,
                           int32_t capacity);

// The receiver's operations.
int32_t CheckGps();
// Switches the receiver to its normal output (ZDA and GLL); the longer set at start-up.
void SendGpsNormalOutput(int atStartUp);
void SendGpsSatelliteOutput();
// 1 with the time in Gps.LastTime, 0 when the receiver does not answer, 2 when it answers
// without a usable time.
int32_t ReadZda();
// 1 with the position, 0 no answer, 2 no valid position.
int32_t ReadGll();
void SetClockFromGps();
// The satellites of one GSV cycle (at most MAX_SATELLITES); 0 on any failure.
int32_t ReadSatellites(int32_t* prn, float* elevation, float* azimuth);
// Narrows the satellite list to the tracking targets: 1 kept some, 2 the wanted satellite is
// not in view, 3 none in the elevation and azimuth limits.
int32_t SelectSatellites(int32_t wantedPrn, int32_t allVisible, float minElevation,
                         float azimuthMin, float azimuthMax);

// Empties the satellite track arrays (start-up).
void ClearSatelliteTracks();
