// The data file images: fixed buffers, their headers, and the start and completion of a file.
#include "datafiles/data_file_images.h"
#include "acq/calibration.h"
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "devices/gps.h"
#include "measure/measurement_definition.h"
#include <cctype>
#include <cstdio>
#include <cstring>

// datafiles_pending.cpp defines the same object, so a program can link only one of the two files.
DataFileState DataFiles;

namespace {

// Largest header and record of the detector-voltage file (14 channels, two IRRs).
constexpr int32_t LV0_MAX_HEADER = 24 + 8 * MAX_CHANNELS + 4 + 8 + 8 + 4 * MAX_CHANNELS;
// With 14 channels a record takes up to 4 + 56 + 16 + 168 + 12 + 8 = 264 bytes and the header up
// to 212, so the LV0 image gets 212 + 350 * 264 = 92612 bytes.
constexpr int32_t LV0_MAX_RECORD = 4 + 4 * MAX_CHANNELS + 16 + 12 * MAX_CHANNELS + 12 + 8;

// The other kinds hold a whole file period in memory: at least a day of one record per second
// at the largest record size. A record that finds its image full is not written (and counted).
constexpr int32_t IMAGE_CAPACITY[DATA_KIND_COUNT] = {
    LV0_MAX_HEADER + LV0_RECORDS_IN_MEMORY * LV0_MAX_RECORD, // LV0
    5 << 20,                                                 // HKD, 49-byte records
    3 << 20,                                                 // MET, 25-byte records
    2 << 20,                                                 // IRT, 17-byte records
    8 << 20,                                                 // BRT, 69-byte records
    4 << 20,                                                 // BLB, one record per scan
};

uint8_t Lv0Bytes[IMAGE_CAPACITY[DATA_KIND_LV0]];
uint8_t HkdBytes[IMAGE_CAPACITY[DATA_KIND_HKD]];
uint8_t MetBytes[IMAGE_CAPACITY[DATA_KIND_MET]];
uint8_t IrtBytes[IMAGE_CAPACITY[DATA_KIND_IRT]];
uint8_t BrtBytes[IMAGE_CAPACITY[DATA_KIND_BRT]];
uint8_t BlbBytes[IMAGE_CAPACITY[DATA_KIND_BLB]];
// Indexed by kind, so the order has to follow the DATA_KIND constants, as in IMAGE_CAPACITY and
// EXTENSIONS.
uint8_t* const IMAGE_BYTES[DATA_KIND_COUNT] = {Lv0Bytes, HkdBytes, MetBytes,
                                               IrtBytes, BrtBytes, BlbBytes};

// Must stay in upper case: DataKindOfExtension raises only the caller's letters before comparing.
const char* const EXTENSIONS[DATA_KIND_COUNT] = {"LV0", "HKD", "MET", "IRT", "BRT", "BLB"};

constexpr float MINIMUM_START = 100000.0f;

int32_t Clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

// Keeps the count within the two IRRs that the LV0 header and record sizes allow for.
int32_t IrrCount() {
    return Clamp(State.IrrCount, 0, 2);
}

// The counts come from f, where BeginDataFile has clamped them, so the loops stay within the sizes
// behind LV0_MAX_HEADER.
void WriteLv0Header(ImageWriter& w, DataFileImageState& f) {
    const int32_t n = f.Values;
    PutImageInt32(&w, LV0_FILE_CODE);
    // Samples, at offset 4 in every kind; CountRecord overwrites it there.
    PutImageInt32(&w, 0);
    PutImageInt32(&w, State.RadiometerType);
    PutImageInt32(&w, 0);
    PutImageInt32(&w, Mdf.UtcFlag);
    PutImageInt32(&w, n);
    for (int32_t c = 0; c < f.ChannelsRx1; ++c)
        PutImageFloat(&w, State.Receiver1Frequencies[c]);
    for (int32_t c = 0; c < f.ChannelsRx2; ++c)
        PutImageFloat(&w, State.Receiver2Frequencies[c]);
    PutImageInt32(&w, f.Angles); // the IRR count of this file
    for (int32_t i = 0; i < f.Angles; ++i)
        PutImageFloat(&w, State.IrrWavelengths[i]);
    PutImageFloat(&w, Gps.Longitude);
    PutImageFloat(&w, Gps.Latitude);
    for (int32_t c = 0; c < f.ChannelsRx1; ++c)
        PutImageFloat(&w, Calibration.Alpha[c]);
    // Receiver 2 has a fixed start in Calibration.Alpha, but the file closes the gap: with 3
    // channels on receiver 1, the first value of receiver 2 is written fourth.
    for (int32_t c = 0; c < f.ChannelsRx2; ++c)
        PutImageFloat(&w, Calibration.Alpha[CHANNELS_PER_RECEIVER + c]);
    for (int32_t i = 0; i < n; ++i)
        PutImageFloat(&w, Calibration.DelT[i]);
}

// The layouts here are tied to MinimaOffset and WriteMinimaMaxima, which later patch the minima
// and maxima in place. A field added before them has to be added to those offsets too.
void WriteHeader(int32_t kind, ImageWriter& w, DataFileImageState& f) {
    switch (kind) {
    case DATA_KIND_LV0:
        WriteLv0Header(w, f);
        break;
    case DATA_KIND_HKD:
        PutImageInt32(&w, HKD_FILE_CODE);
        PutImageInt32(&w, 0);
        PutImageInt32(&w, Mdf.UtcFlag);
        // The mask takes the low byte and the radiometer type the bits above it: type 2 with mask
        // 0x23 gives 512 + 35 = 547.
        PutImageInt32(&w, State.RadiometerType * 256 + f.Values);
        break;
    case DATA_KIND_MET:
        PutImageInt32(&w, MET_FILE_CODE);
        PutImageInt32(&w, 0);
        PutImageByte(&w, DataFiles.SensorByte);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, f.Minimum[i]), PutImageFloat(&w, f.Maximum[i]);
        PutImageInt32(&w, Mdf.UtcFlag);
        break;
    case DATA_KIND_IRT:
        PutImageInt32(&w, IRT_FILE_CODE);
        PutImageInt32(&w, 0);
        PutImageFloat(&w, f.Minimum[0]);
        PutImageFloat(&w, f.Maximum[0]);
        PutImageInt32(&w, Mdf.UtcFlag);
        PutImageInt32(&w, f.Values);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, State.IrrWavelengths[i]);
        break;
    case DATA_KIND_BRT:
        PutImageInt32(&w, BRT_FILE_CODE);
        PutImageInt32(&w, 0);
        PutImageInt32(&w, Mdf.UtcFlag);
        PutImageInt32(&w, f.Values);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, State.SortedFrequencies[i]);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, f.Minimum[i]);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, f.Maximum[i]);
        break;
    case DATA_KIND_BLB: {
        PutImageInt32(&w, BLB_FILE_CODE);
        PutImageInt32(&w, 0);
        PutImageInt32(&w, f.Values);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, f.Minimum[i]);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, f.Maximum[i]);
        PutImageInt32(&w, Mdf.UtcFlag);
        for (int32_t i = 0; i < f.Values; ++i)
            PutImageFloat(&w, State.SortedFrequencies[i]);
        PutImageInt32(&w, f.Angles);
        const float azimuth = Mdf.ConstantAzimuth;
        for (int32_t k = 0; k < f.Angles; ++k) {
            const float e = Mdf.BlScanAngles[k];
            // The sign of the elevation is applied to the whole sum. Azimuth 90 with elevation
            // -5.5 gives -90005.5; simply adding the two would give 89994.5 and lose the
            // elevation.
            const float s = e < 0.0f ? -1.0f : 1.0f;
            PutImageFloat(&w, (azimuth * 1000.0f + (e < 0.0f ? -e : e)) * s);
        }
        break;
    }
    default:
        break;
    }
}

// Offsets of the minima and maxima in the header, or -1 for kinds without them.
int32_t MinimaOffset(int32_t kind, int32_t n) {
    switch (kind) {
    case DATA_KIND_MET:
        // File code (4), Samples (4) and the sensor byte (1) come first.
        return 9;
    case DATA_KIND_IRT:
        return 8;
    case DATA_KIND_BRT:
        // Four integers, then n frequencies: 72 for 14 channels.
        return 16 + 4 * n;
    case DATA_KIND_BLB:
        return 12;
    default:
        return -1;
    }
}

// Overwrites the start values that BeginDataFile put into the header; the image's length does not
// change.
void WriteMinimaMaxima(int32_t kind, const DataFileImageState& f, uint8_t* image) {
    const int32_t at = MinimaOffset(kind, f.Values);
    // LV0 has to leave here, as the image of a spilled file starts with records instead of a
    // header.
    if (at < 0) return;
    if (kind == DATA_KIND_MET) {
        // MET stores pairs: sensor 2 has its minimum at 9 + 16 = 25 and its maximum at 29.
        for (int32_t i = 0; i < f.Values; ++i) {
            StoreFloat(image + at + 8 * i, f.Minimum[i]);
            StoreFloat(image + at + 8 * i + 4, f.Maximum[i]);
        }
    } else if (kind == DATA_KIND_IRT) {
        StoreFloat(image + at, f.Minimum[0]);
        StoreFloat(image + at + 4, f.Maximum[0]);
    } else {
        // BRT and BLB store all minima, then all maxima: for BRT with 14 channels they start at 72
        // and 128.
        for (int32_t i = 0; i < f.Values; ++i) {
            StoreFloat(image + at + 4 * i, f.Minimum[i]);
            StoreFloat(image + at + 4 * (f.Values + i), f.Maximum[i]);
        }
    }
}

bool ValidKind(int32_t kind) {
    return kind >= 0 && kind < DATA_KIND_COUNT;
}

// The base name as far as it can name a file: at most 8 characters, up to a first ".".
void FileBaseName(char* out) {
    // out needs room for 9 bytes. A "." left in the base would mislead StoreDataFile, which takes
    // the extension from behind the first one.
    int32_t n = 0;
    for (const char* p = DataFiles.CurrentFileName; *p && *p != '.' && n < 8; ++p)
        out[n++] = *p;
    out[n] = '\0';
}

} // namespace

const char* DataKindExtension(int32_t kind) {
    return ValidKind(kind) ? EXTENSIONS[kind] : "";
}

int32_t DataKindOfExtension(const char* extension) {
    for (int32_t k = 0; k < DATA_KIND_COUNT; ++k) {
        const char* a = extension;
        const char* b = EXTENSIONS[k];
        // Both strings must end together, so "lv0" matches while "LV" and "LV0X" do not. The cast
        // is needed because toupper is undefined for negative char values.
        while (*a && *b && std::toupper(static_cast<unsigned char>(*a)) == *b)
            ++a, ++b;
        if (*a == '\0' && *b == '\0') return k;
    }
    return -1;
}

// The writer carries its own position. Length moves only when CountRecord or BeginDataFile takes
// that position over, so the bytes of an abandoned record stay outside the file and the next
// record overwrites them. The kind is not checked here.
ImageWriter DataFileWriter(int32_t kind) {
    DataFileImageState& f = DataFiles.Images[kind];
    return ImageWriter{IMAGE_BYTES[kind], IMAGE_CAPACITY[kind], f.Length, false};
}

uint8_t* DataFileBytes(int32_t kind) {
    return IMAGE_BYTES[kind];
}

// Starts from a cleared state, so a file of this kind that is still open is dropped unstored; call
// FinishDataFile first to keep it.
void BeginDataFile(int32_t kind) {
    if (!ValidKind(kind)) return;
    DataFileImageState& f = DataFiles.Images[kind];
    f = DataFileImageState{};
    char base[BASE_NAME_BYTES];
    FileBaseName(base);
    std::snprintf(f.Name, sizeof f.Name, "%s.%s", base, EXTENSIONS[kind]);
    // The counts are fixed here for the header and its later patching, so a change in State does
    // not shift the layout of a file already begun.
    f.ChannelsRx1 = Clamp(State.ChannelCountRx1, 0, CHANNELS_PER_RECEIVER);
    f.ChannelsRx2 = Clamp(State.ChannelCountRx2, 0, CHANNELS_PER_RECEIVER);
    const int32_t n = Clamp(State.DistinctChannelCount, 0, MAX_CHANNELS);
    switch (kind) {
    case DATA_KIND_LV0:
        f.Values = n, f.Angles = IrrCount();
        break;
    case DATA_KIND_HKD:
        // For HKD, Values holds the mask of optional groups, not a number of values.
        f.Values = DataFiles.HkdMask;
        break;
    case DATA_KIND_MET:
        // Five values need both low bits of the sensor byte: 3 gives five, while 1 or 2 gives
        // three.
        f.Values = (DataFiles.SensorByte & 3) == 3 ? 5 : 3;
        break;
    case DATA_KIND_IRT:
        f.Values = IrrCount();
        break;
    case DATA_KIND_BRT:
        f.Values = n;
        break;
    case DATA_KIND_BLB:
        f.Values = n, f.Angles = Clamp(Mdf.BlScanAngleCount, 0, MDF_MAX_BL_ANGLES);
        break;
    }
    // A running maximum that starts at 0 could never show a value below zero, so IRT starts far
    // lower.
    const float maximumStart = kind == DATA_KIND_IRT ? -100000.0f : 0.0f;
    for (int32_t i = 0; i < MAX_CHANNELS; ++i) {
        f.Minimum[i] = MINIMUM_START;
        f.Maximum[i] = maximumStart;
    }
    // Needs Length still 0 and the counts and start values already set, since the header is
    // written from them.
    ImageWriter w = DataFileWriter(kind);
    WriteHeader(kind, w, f);
    f.Length = w.position;
    f.Open = 1;
    if (kind == DATA_KIND_LV0) BeginLv0Spill();
}

int32_t DataFileIsOpen(int32_t kind) {
    return ValidKind(kind) ? DataFiles.Images[kind].Open : 0;
}

// Keeps the header's count in step with the records after each one, so an unspilled image needs no
// count written at completion.
void CountRecord(int32_t kind, int32_t newLength) {
    DataFileImageState& f = DataFiles.Images[kind];
    f.Length = newLength;
    f.Samples += 1;
    f.RecordsInImage += 1;
    // The image of a spilled LV0 file holds records only; its Samples are written at the end.
    if (!(kind == DATA_KIND_LV0 && f.Spilled)) StoreInt32(IMAGE_BYTES[kind] + 4, f.Samples);
}

int32_t FinishDataFile(int32_t kind, int32_t index) {
    if (!ValidKind(kind) || !DataFiles.Images[kind].Open) return 0;
    DataFileImageState& f = DataFiles.Images[kind];
    // Cleared before storing, so a file that fails to store is not tried again: a second call
    // returns 0.
    f.Open = 0;
    WriteMinimaMaxima(kind, f, IMAGE_BYTES[kind]);
    // A separate buffer, because CompleteFileName reads the name while it writes the result. With
    // index 2, "12050300.LV0" becomes "120503_2.LV0".
    char completed[sizeof f.Name];
    CompleteFileName(f.Name, index, completed, sizeof completed);
    std::memcpy(f.Name, completed, sizeof f.Name);
    // For a spilled LV0 file, StoreDataFile replaces these bytes and this length with the
    // completed LV0.TMP.
    return StoreDataFile(f.Name, IMAGE_BYTES[kind], f.Length);
}

// Kinds that are not open return at once, and a failure in one kind does not keep the others from
// being stored.
void StoreOpenDataFiles() {
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind)
        FinishDataFile(kind, 0);
}

const uint8_t* DataFileImage(int32_t kind) {
    return ValidKind(kind) ? IMAGE_BYTES[kind] : nullptr;
}
// Still valid after the file is finished, until the next BeginDataFile of the kind.
int32_t DataFileImageLength(int32_t kind) {
    return ValidKind(kind) ? DataFiles.Images[kind].Length : 0;
}
const char* DataFileName(int32_t kind) {
    return ValidKind(kind) ? DataFiles.Images[kind].Name : "";
}
int32_t DataFileSamples(int32_t kind) {
    return ValidKind(kind) ? DataFiles.Images[kind].Samples : 0;
}
