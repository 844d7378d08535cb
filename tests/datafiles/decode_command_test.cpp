// qrvctl decode: a data file as a table with UTC times and physical units, or a clear refusal.
#include "tests/datafiles/data_file_bench.h"
#include "tests/support/process.h"
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using namespace datafiles_test;

// Stores one BRT record and returns its bytes from the container. The checks are EXPECT because
// gtest's ASSERT macros return without a value and cannot be used in a function that returns a
// string.
std::string StoredBrt(DataFileBench& bench) {
    BeginDataFile(DATA_KIND_BRT);
    float values[MAX_CHANNELS + 1] = {};
    for (int c = 0; c < 5; ++c)
        values[c] = 250.0f + float(c);
    // The angle follows the last of the five compact channels, at index 5, and is packed as 90045.
    values[5] = PackAngles(45.0f, 90.0f);
    EXPECT_EQ(AppendBrtRecord(values, 819267200, 1), 1);
    EXPECT_EQ(FinishDataFile(DATA_KIND_BRT, 0), 1);
    return bench.stored("BRT", bench.list("BRT").at(0));
}

TEST(DecodeCommand, JsonAndCsvNameColumnsByFrequencyWithUnitsAndUtcTimes) {
    DataFileBench bench;
    const std::string path = bench.qrv.root() + "/copy.BRT";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // qrvctl opens the file.
    std::ofstream(path, std::ios::binary) << StoredBrt(bench);

    const test::RunResult json = test::Run(test::QrvctlBinary(), {"decode", path, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["kind"], "BRT");
    EXPECT_EQ(j["columns"][1]["name"], "Tb 22.240 GHz");
    EXPECT_EQ(j["columns"][1]["unit"], "K");
    ASSERT_EQ(j["records"].size(), 1u);
    const auto& r = j["records"][0];
    EXPECT_EQ(r["time"], "2026-12-18T06:13:20Z");
    EXPECT_EQ(r["rain"], 1);
    EXPECT_EQ(r["Tb 22.240 GHz"], 251.0); // compact channel 1 delivers the lowest frequency
    EXPECT_NEAR(double(r["elevation"]), 45.0, 1e-9);
    EXPECT_NEAR(double(r["azimuth"]), 90.0, 1e-9);

    const test::RunResult csv = test::Run(test::QrvctlBinary(), {"decode", path, "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The 253 of compact channel 3 is missing, since 22.2405 was merged into 22.24. Elevation and
    // azimuth are unpacked again from the single stored float.
    EXPECT_EQ(csv.out, "time,rain,Tb 22.240 GHz (K),Tb 23.840 GHz (K),Tb 51.260 GHz (K),"
                       "Tb 58.000 GHz (K),elevation (deg),azimuth (deg)\n"
                       "2026-12-18T06:13:20Z,1,251,250,252,254,45,90\n");
}

TEST(DecodeCommand, ACutOrForeignFileIsRefusedByName) {
    DataFileBench bench;
    const std::string whole = StoredBrt(bench);
    const std::string path = bench.qrv.root() + "/cut.BRT";
    for (const std::string& bytes :
         {whole.substr(0, whole.size() - 1), std::string("nonsense"), std::string()}) {
        // Each round replaces the previous content, so the empty case really leaves an empty file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const test::RunResult r = test::Run(test::QrvctlBinary(), {"decode", path});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cut.BRT"), std::string::npos) << r.err;
    }
    // A file that does not exist gives status 2, which scripts can tell from status 1 for content
    // that cannot be decoded.
    EXPECT_EQ(test::Run(test::QrvctlBinary(), {"decode", path + ".missing"}).status, 2);
}

} // namespace
