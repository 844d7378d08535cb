/*
 * Converts calibration records to and from a little-endian byte layout that ABSCAL.CLB and the
 * history share. Encoder and decoder walk the same field order with a moving position, since the
 * frequency lists vary in length and shift all that follows. The decoder reads through a
 * bounds-checked reader and judges the result once at the end. A record is a snapshot built from
 * the calibration set and the instrument state, and one receiver's part can be copied into another
 * record.
 */
#include "acq/calibration_record.h"
#include "acq/calibration.h"
#include <cstring>

namespace {

// A count outside 0..CHANNELS_PER_RECEIVER becomes 0, so a bad count writes no frequencies instead
// of reading past the array.
int32_t ValidCount(int32_t n) {
    return n >= 0 && n <= CHANNELS_PER_RECEIVER ? n : 0;
}

void PutFloats(uint8_t* out, int32_t* position, const float* values, int n) {
    for (int i = 0; i < n; ++i)
        PutLeFloat(out, position, values[i]);
}

// Sequential reader over a byte range that remembers whether it ran past the end.
struct ByteReader {
    const uint8_t* In;
    int32_t N;
    int32_t Position;
    bool Short;
};

int32_t TakeInt32(ByteReader* r) {
    // A failed read does not advance, and the flag is never cleared, so a caller may read many
    // fields and test once. With N = 10, reads at 0 and 4 succeed and the one at 8 fails.
    if (r->Position + 4 > r->N) {
        r->Short = true;
        return 0;
    }
    const int32_t v = GetLeInt32(r->In, r->Position);
    r->Position += 4;
    return v;
}

float TakeFloat(ByteReader* r) {
    const int32_t bits = TakeInt32(r);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void TakeFloats(ByteReader* r, float* values, int n) {
    for (int i = 0; i < n; ++i)
        values[i] = TakeFloat(r);
}

} // namespace

// Least significant byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02
// 01. The position moves on by 4, so calls can be chained.
void PutLeInt32(uint8_t* out, int32_t* position, int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    out[*position] = static_cast<uint8_t>(u);
    out[*position + 1] = static_cast<uint8_t>(u >> 8);
    out[*position + 2] = static_cast<uint8_t>(u >> 16);
    out[*position + 3] = static_cast<uint8_t>(u >> 24);
    *position += 4;
}

void PutLeFloat(uint8_t* out, int32_t* position, float value) {
    int32_t bits;
    // Copies the bit pattern rather than converting the number, so the value comes back exactly.
    std::memcpy(&bits, &value, sizeof bits);
    PutLeInt32(out, position, bits);
}

int32_t GetLeInt32(const uint8_t* in, int32_t position) {
    // The bytes are widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    const uint32_t u = uint32_t(in[position]) | uint32_t(in[position + 1]) << 8 |
                       uint32_t(in[position + 2]) << 16 | uint32_t(in[position + 3]) << 24;
    return static_cast<int32_t>(u);
}

float GetLeFloat(const uint8_t* in, int32_t position) {
    const int32_t bits = GetLeInt32(in, position);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Uses the same count rule as the encoder, so both agree on the length: 7 and 3 channels add 40
// bytes to the fixed part.
int32_t CalibrationRecordLength(const CalibrationRecord& record) {
    return CALIBRATION_RECORD_FIXED_BYTES +
           4 * (ValidCount(record.ChannelCount[0]) + ValidCount(record.ChannelCount[1]));
}

// Returns the number of bytes written. There is no bounds check here, so the buffer must hold
// CALIBRATION_RECORD_MAX_BYTES. A change of order or width has to be made in
// DecodeCalibrationRecord too.
int32_t EncodeCalibrationRecord(const CalibrationRecord& r, uint8_t* out) {
    int32_t p = 0;
    PutLeInt32(out, &p, r.RadiometerType);
    PutLeInt32(out, &p, r.ReceiverCalibrated[0]);
    PutLeInt32(out, &p, r.ReceiverCalibrated[1]);
    PutLeInt32(out, &p, r.CalibrationTime[0]);
    PutLeInt32(out, &p, r.CalibrationTime[1]);
    PutFloats(out, &p, r.AirTempAtCalibration, 2);
    PutFloats(out, &p, r.AirPressure, 2);
    PutFloats(out, &p, r.MeanHotLoadTemp, 2);
    PutFloats(out, &p, r.LN2Temp, 2);
    // Five zero words keep their place in the layout; the decoder reads and drops them.
    for (int i = 0; i < 5; ++i)
        PutLeInt32(out, &p, 0);
    // Each count stands before its frequencies, so the flags behind them have no fixed offset:
    // they start at byte 120 for 7 and 3 channels, and at 136 for 7 and 7.
    for (int rx = 0; rx < 2; ++rx) {
        const int32_t n = ValidCount(r.ChannelCount[rx]);
        PutLeInt32(out, &p, n);
        PutFloats(out, &p, r.Frequencies[rx], n);
    }
    for (int s = 0; s < MAX_CHANNELS; ++s)
        PutLeInt32(out, &p, r.ChannelCalibrated[s]);
    PutFloats(out, &p, r.Gain, MAX_CHANNELS);
    PutFloats(out, &p, r.Tn, MAX_CHANNELS);
    PutFloats(out, &p, r.Tsys, MAX_CHANNELS);
    PutFloats(out, &p, r.Alpha, MAX_CHANNELS);
    return p;
}

// Gives 1 when all fields were there, 0 otherwise. On 0 the record may be partly filled and must
// not be used. Bytes beyond the last field are ignored.
int32_t DecodeCalibrationRecord(const uint8_t* in, int32_t n, CalibrationRecord* r) {
    ByteReader reader{in, n, 0, false};
    r->RadiometerType = TakeInt32(&reader);
    r->ReceiverCalibrated[0] = TakeInt32(&reader);
    r->ReceiverCalibrated[1] = TakeInt32(&reader);
    r->CalibrationTime[0] = TakeInt32(&reader);
    r->CalibrationTime[1] = TakeInt32(&reader);
    TakeFloats(&reader, r->AirTempAtCalibration, 2);
    TakeFloats(&reader, r->AirPressure, 2);
    TakeFloats(&reader, r->MeanHotLoadTemp, 2);
    TakeFloats(&reader, r->LN2Temp, 2);
    for (int i = 0; i < 5; ++i)
        TakeInt32(&reader);
    for (int rx = 0; rx < 2; ++rx) {
        r->ChannelCount[rx] = TakeInt32(&reader);
        // A short read yields 0, which would pass as a valid count, so the flag is tested first.
        if (reader.Short) return 0;
        // The count comes from the file and sets how many floats are stored next, so it must be
        // checked before the loop runs. Unlike the encoder, which writes 0 for a bad count, the
        // decoder rejects the record.
        if (r->ChannelCount[rx] < 0 || r->ChannelCount[rx] > CHANNELS_PER_RECEIVER) return 0;
        TakeFloats(&reader, r->Frequencies[rx], r->ChannelCount[rx]);
    }
    for (int s = 0; s < MAX_CHANNELS; ++s)
        r->ChannelCalibrated[s] = TakeInt32(&reader);
    TakeFloats(&reader, r->Gain, MAX_CHANNELS);
    TakeFloats(&reader, r->Tn, MAX_CHANNELS);
    TakeFloats(&reader, r->Tsys, MAX_CHANNELS);
    TakeFloats(&reader, r->Alpha, MAX_CHANNELS);
    return reader.Short ? 0 : 1;
}

// Calibration values come from the set, but radiometer type, channel counts and frequencies come
// from the current instrument state.
CalibrationRecord RecordFromCalibrationSet() {
    CalibrationRecord r;
    const CalibrationSet& c = Calibration;
    r.RadiometerType = State.RadiometerType;
    for (int rx = 0; rx < 2; ++rx) {
        r.ReceiverCalibrated[rx] = c.ReceiverCalibrated[rx];
        r.CalibrationTime[rx] = c.CalibrationTime[rx];
        r.AirTempAtCalibration[rx] = c.AirTempAtCalibration[rx];
        r.AirPressure[rx] = c.AirPressure[rx];
        r.MeanHotLoadTemp[rx] = c.MeanHotLoadTemp[rx];
        r.LN2Temp[rx] = c.LN2Temp[rx];
    }
    r.ChannelCount[0] = ValidCount(State.ChannelCountRx1);
    r.ChannelCount[1] = ValidCount(State.ChannelCountRx2);
    // The whole arrays are copied; the encoder later writes only as many entries as the count
    // gives.
    std::memcpy(r.Frequencies[0], State.Receiver1Frequencies, sizeof r.Frequencies[0]);
    std::memcpy(r.Frequencies[1], State.Receiver2Frequencies, sizeof r.Frequencies[1]);
    std::memcpy(r.ChannelCalibrated, c.ChannelCalibrated, sizeof r.ChannelCalibrated);
    std::memcpy(r.Gain, c.Gain, sizeof r.Gain);
    std::memcpy(r.Tn, c.Tn, sizeof r.Tn);
    std::memcpy(r.Tsys, c.Tsys, sizeof r.Tsys);
    std::memcpy(r.Alpha, c.Alpha, sizeof r.Alpha);
    return r;
}

// Replaces one receiver's header, frequencies and seven slots, and leaves the other receiver and
// the radiometer type of the target alone. The receiver must be 1 or 2: for 2 the header index is
// 1 and the slots are 7..13.
void CopyReceiverFields(const CalibrationRecord& from, int receiver, CalibrationRecord* to) {
    const int rx = receiver - 1;
    to->ReceiverCalibrated[rx] = from.ReceiverCalibrated[rx];
    to->CalibrationTime[rx] = from.CalibrationTime[rx];
    to->AirTempAtCalibration[rx] = from.AirTempAtCalibration[rx];
    to->AirPressure[rx] = from.AirPressure[rx];
    to->MeanHotLoadTemp[rx] = from.MeanHotLoadTemp[rx];
    to->LN2Temp[rx] = from.LN2Temp[rx];
    to->ChannelCount[rx] = from.ChannelCount[rx];
    std::memcpy(to->Frequencies[rx], from.Frequencies[rx], sizeof to->Frequencies[rx]);
    for (int c = 0; c < CHANNELS_PER_RECEIVER; ++c) {
        const int s = SlotOf(receiver, c);
        to->ChannelCalibrated[s] = from.ChannelCalibrated[s];
        to->Gain[s] = from.Gain[s];
        to->Tn[s] = from.Tn[s];
        to->Tsys[s] = from.Tsys[s];
        to->Alpha[s] = from.Alpha[s];
    }
}
