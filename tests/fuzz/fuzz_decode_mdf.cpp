// Fuzzes the decoding of measurement definition files. The first input byte chooses the
// instrument's role and the decoding log; the rest is the file. Every table of the definition
// is filled with a marker first: after the decoding the counts lie within their tables and no
// entry beyond a count has been written.
#include "core/state.h"
#include "measure/measurement_definition.h"
#include "measure/run_control.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include "tests/fuzz/fuzz_scratch_root.h"
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The float marker is a multiple of one half and so is held exactly. The tables are later compared
// with these values byte for byte.
constexpr float MARK = -12345.5f;
constexpr int32_t MARK_INT = -424242;
constexpr char MARK_CHAR = '\x7F';

const std::string& Root() {
    static const std::string root = fuzzsupport::ScratchRootPath("mdf");
    return root;
}

void Attach() {
    static sim::World& world = fuzzsupport::AttachScratchWorld(Root(), "QRV/QRVDATA");
    (void)world;
}

// abort() is what the fuzzer takes as a crash, and it makes the fuzzer keep the input that led
// here.
void Fail(const char* what) {
    std::fprintf(stderr, "decoding broke its tables: %s\n", what);
    std::abort();
}

// A row of marks as long as the longest table, so that marking and checking a table is one
// memcpy or memcmp rather than a compare per entry.
constexpr int LONGEST_TABLE = TMR_MAX_COEFFICIENTS;
static_assert(MDF_MAX_SCANS <= LONGEST_TABLE && MDF_MAX_FRAMES <= LONGEST_TABLE &&
              MDF_MAX_SKY_TIP_ANGLES <= LONGEST_TABLE && TMR_MAX_FREQUENCIES <= LONGEST_TABLE &&
              TMR_MAX_ANGLES <= LONGEST_TABLE && MDF_RETRIEVAL_NAME_BYTES <= LONGEST_TABLE &&
              MDF_MAX_BL_ANGLES <= LONGEST_TABLE);

// One mark per entry type.
template <typename T> const T* MarkRow(T mark) {
    static const std::array<T, LONGEST_TABLE> row = [mark] {
        std::array<T, LONGEST_TABLE> r;
        r.fill(mark);
        return r;
    }();
    return row.data();
}

template <typename T> void Fill(T* table, int n, T mark) {
    std::memcpy(table, MarkRow(mark), size_t(n) * sizeof(T));
}

template <typename T> void ExpectMarked(const T* table, int from, int n, T mark, const char* what) {
    if (from < 0 || from > n) Fail(what);
    if (std::memcmp(table + from, MarkRow(mark), size_t(n - from) * sizeof(T)) != 0) Fail(what);
}

void MarkTables() {
    // The reset must come before the marking, because it would wipe the markers. It also puts the
    // counts back to their initial values.
    Mdf = MeasurementDefinition{};
    for (float* t : {Mdf.ScanStartElevation, Mdf.ScanStopElevation, Mdf.ScanElevationStep,
                     Mdf.ScanStartAzimuth, Mdf.ScanStopAzimuth, Mdf.ScanAzimuthStep})
        Fill(t, MDF_MAX_SCANS, MARK);
    Fill(Mdf.ScanSamples, MDF_MAX_SCANS, MARK_INT);
    for (int32_t* t : {Mdf.FrameStartScan, Mdf.FrameStopScan, Mdf.FrameRepetitions})
        Fill(t, MDF_MAX_FRAMES, MARK_INT);
    Fill(Mdf.SkyTipAngles, MDF_MAX_SKY_TIP_ANGLES, MARK);
    Fill(Mdf.FTmr, TMR_MAX_FREQUENCIES, MARK);
    Fill(Mdf.AngsTmr, TMR_MAX_ANGLES, MARK);
    Fill(Mdf.OffsetTmr, TMR_MAX_COEFFICIENTS, MARK);
    for (int l = 0; l < TMR_TABLES; ++l) {
        Fill(Mdf.SensorLTmr[l], TMR_MAX_COEFFICIENTS, MARK);
        Fill(Mdf.SensorQTmr[l], TMR_MAX_COEFFICIENTS, MARK);
    }
    // Marked, but NUL-terminated as every slot always is.
    for (auto& slot : Mdf.RetrievalNames) {
        // The last byte stays NUL, so the marker fills one byte less than the slot. CheckTables()
        // compares the same shortened length.
        std::memset(slot, MARK_CHAR, sizeof slot - 1);
        slot[sizeof slot - 1] = '\0';
    }
    Fill(Mdf.BlScanAngles, MDF_MAX_BL_ANGLES, MARK);
}

// Looks at the counts and at the entries from each count onward. The values below a count are not
// judged, since they depend on the input.
void CheckTables() {
    for (const float* t : {Mdf.ScanStartElevation, Mdf.ScanStopElevation, Mdf.ScanElevationStep,
                           Mdf.ScanStartAzimuth, Mdf.ScanStopAzimuth, Mdf.ScanAzimuthStep})
        ExpectMarked(t, Mdf.ScanCount, MDF_MAX_SCANS, MARK, "scan tables");
    ExpectMarked(Mdf.ScanSamples, Mdf.ScanCount, MDF_MAX_SCANS, MARK_INT, "scan samples");
    for (const int32_t* t : {Mdf.FrameStartScan, Mdf.FrameStopScan, Mdf.FrameRepetitions})
        ExpectMarked(t, Mdf.FrameCount, MDF_MAX_FRAMES, MARK_INT, "frame tables");
    ExpectMarked(Mdf.SkyTipAngles, Mdf.SkyTipAngleCount, MDF_MAX_SKY_TIP_ANGLES, MARK,
                 "sky tipping angles");
    ExpectMarked(Mdf.FTmr, Mdf.FAnzTmr, TMR_MAX_FREQUENCIES, MARK, "FTmr");
    ExpectMarked(Mdf.AngsTmr, Mdf.AngAnzTmr, TMR_MAX_ANGLES, MARK, "AngsTmr");
    // The coefficient tables hold one entry for each pair of frequency and angle: 3 frequencies
    // and 4 angles may fill the first 12. Both factors have passed their own range checks above,
    // but their product must still fit, which the next call tests.
    const int nodes = Mdf.FAnzTmr * Mdf.AngAnzTmr;
    ExpectMarked(Mdf.OffsetTmr, nodes, TMR_MAX_COEFFICIENTS, MARK, "OffsetTmr");
    for (int l = 0; l < TMR_TABLES; ++l) {
        ExpectMarked(Mdf.SensorLTmr[l], nodes, TMR_MAX_COEFFICIENTS, MARK, "SensorLTmr");
        ExpectMarked(Mdf.SensorQTmr[l], nodes, TMR_MAX_COEFFICIENTS, MARK, "SensorQTmr");
    }
    // The slot loop below never hands the count to ExpectMarked(), so its range is checked here.
    if (Mdf.RetrievalCount < 0 || Mdf.RetrievalCount > MDF_MAX_RETRIEVALS) Fail("retrievals");
    for (int i = 0; i < MDF_MAX_RETRIEVALS; ++i) {
        const char* slot = Mdf.RetrievalNames[i];
        if (i >= Mdf.RetrievalCount) {
            // An unused slot must still hold the marker in all bytes before its final NUL, so even
            // a name cut short or an emptied slot counts as a write.
            ExpectMarked(slot, 0, MDF_RETRIEVAL_NAME_BYTES - 1, MARK_CHAR, "retrieval slots");
        } else if (!std::memchr(slot, 0, MDF_RETRIEVAL_NAME_BYTES)) {
            Fail("retrieval name without its NUL");
        }
    }
    ExpectMarked(Mdf.BlScanAngles, Mdf.BlScanAngleCount, MDF_MAX_BL_ANGLES, MARK, "BL angles");
    if (!std::memchr(Mdf.DataFileName, 0, sizeof Mdf.DataFileName)) Fail("data file name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1) return 0;
    Attach();
    // Only what the decoding reads and writes: the whole program state would cost megabytes of
    // clearing.
    State = InstrumentState{};
    RunControl = RunControlState{};
    State.Hierarchy = input[0] & 1;
    State.LoggingEnabled = (input[0] >> 1) & 1;
    {
        std::ofstream file(Root() + "/QRV/MDF1", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(input + 1), std::streamsize(size - 1));
    }
    MarkTables();
    if (DecodeMdf(1) != 1) Fail("the file was not decoded");
    CheckTables();
    if (platform::OpenFileCount() != 0) Fail("a file stayed open");
    return 0;
}
