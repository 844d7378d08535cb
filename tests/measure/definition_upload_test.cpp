// J7 through the host link: a batch covering every scan mode, sky tipping, the Tmr model,
// retrievals and boundary-layer angles lands on the instrument byte for byte as the host
// library builds the files, decodes into the intended definitions, and is logged; an upload
// that stops at any step leaves no open file and no partial definition.
#include "measure/measurement_files.h"
#include "platform/platform_setup.h"
#include "tests/measure/mdf_samples.h"
#include "tests/measure/upload_test_support.h"
#include <algorithm>

namespace {

using mdftest::HostFrames;
using mdftest::LogLines;
using mdftest::SampleBatch;
using mdftest::UploadBench;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(DefinitionUpload, BatchArrivesByteForByteAndDecodesAsDescribed) {
    UploadBench bench;
    State.LoggingEnabled = 1;
    const auto batch = SampleBatch({mdftest::CONSTANT_ANGLE_FULL, mdftest::GENERAL_SCAN,
                                    mdftest::SATELLITE_TRACKING, mdftest::ASTRO_TRACKING},
                                   "demo.bat");
    bench.send(HostFrames(qrvhost::BuildJ7Upload(batch)));
    ASSERT_TRUE(bench.serve());
    EXPECT_EQ(0, platform::OpenFileCount());
    EXPECT_STREQ("demo.bat", Batch.BatchFileName);

    for (size_t i = 0; i < batch.Definitions.size(); ++i) {
        const int n = int(i) + 1;
        SCOPED_TRACE("MDF" + std::to_string(n));
        EXPECT_EQ(mdftest::AsString(qrvhost::BuildMdfFile(batch.Definitions[i])),
                  bench.file("QRV/MDF" + std::to_string(n)));
        ASSERT_EQ(1, DecodeMdf(n));
        mdftest::ExpectDecodedAs(batch.Definitions[i]);
        const auto decoding = LogLines(bench.file("QRV/QRVDATA/COM_READ.LOG"));
        EXPECT_TRUE(Contains(decoding, "Messfilename: " + batch.Definitions[i].DataFileName));
        EXPECT_EQ("fclose(MDFstream)", decoding.back());
    }
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF5"));

    const auto upload = LogLines(bench.file("QRV/QRVDATA/COM.LOG"));
    for (const char* line : {"Batch File: demo.bat",
                             "Anzahl MDFs: 4",
                             "MDF Nr.: 1",
                             "MDF Nr.: 4",
                             "Messfilename: ZENITH",
                             "Messfilename: STAR",
                             "UTC Flag: 1",
                             "Local Time Shift: 3600",
                             "Integrationszeit (BLB): 21",
                             "Scanning Mode: Constant Angle",
                             "konstanter Winkel:  180045.0",
                             "Scanning Mode: General Scan",
                             "Anzahl der Scandefinitionen: 3",
                             "Scan mode: Satellite Tracking",
                             "Scan mode: Astro Tracking",
                             "Fixed star declination: -16.72 DEG",
                             "Hum. Profiler (Noise Cal.): 3",
                             "Winkel:  90.0,..., 14.5",
                             "SkyTipPeriode: 3600 sec",
                             "SkyTipReference: 1",
                             "Tmr Flag: 3",
                             "SensorQTmr[2][]:  2.040, ..., 2.060",
                             "Number of retrievals: 2",
                             "Retrieval #2: TPROF_QUAD",
                             "Number of BL Scan Angles: 6"})
        EXPECT_TRUE(Contains(upload, line)) << line;
    EXPECT_EQ(4, std::count(upload.begin(), upload.end(), "fclose(MDFstream)"));
    EXPECT_EQ("fclose(MDFstream)", upload.back());
}

TEST(DefinitionUpload, SingleDefinitionReplacesALongerBatch) {
    UploadBench bench;
    for (int n = 1; n <= 3; ++n)
        bench.qrv.writeFile("QRV/MDF" + std::to_string(n), "old");
    const auto batch = SampleBatch({mdftest::GENERAL_SCAN}, "");
    bench.send(HostFrames(qrvhost::BuildJ7Upload(batch)));
    ASSERT_TRUE(bench.serve());
    EXPECT_STREQ("No Batch (single MDF)", Batch.BatchFileName);
    EXPECT_EQ(mdftest::AsString(qrvhost::BuildMdfFile(batch.Definitions[0])),
              bench.file("QRV/MDF1"));
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF2"));
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF3"));
    EXPECT_FALSE(bench.qrv.exists("QRV/QRVDATA/COM.LOG")) << "logging is off";
}

// The host stops after each of the frames of a two-definition upload over an older batch: the
// definition in progress is gone (its older namesake too), the ones before it are complete,
// nothing stays open.
TEST(DefinitionUpload, FramesThatStopArrivingAtEveryStep) {
    const auto batch = SampleBatch({mdftest::GENERAL_SCAN, mdftest::CONSTANT_ANGLE_FULL}, "b");
    const auto frames = HostFrames(qrvhost::BuildJ7Upload(batch));
    // The command, the batch header and the first definition's frames.
    const size_t firstOfSecond =
        HostFrames(qrvhost::BuildJ7Upload(SampleBatch({mdftest::GENERAL_SCAN}, "b"))).size();
    const std::string first = mdftest::AsString(qrvhost::BuildMdfFile(batch.Definitions[0]));
    for (size_t sent = 1; sent < frames.size(); ++sent) {
        SCOPED_TRACE("after " + std::to_string(sent) + " of " + std::to_string(frames.size()));
        UploadBench bench;
        State.LoggingEnabled = 1;
        State.LinkTimeoutCount = hostlink_test::FIVE_SECONDS / 10; // shorter waits for the host
        bench.qrv.writeFile("QRV/MDF1", "old 1");
        bench.qrv.writeFile("QRV/MDF2", "old 2");
        bench.send({frames.begin(), frames.begin() + long(sent)});
        ASSERT_TRUE(bench.serve());
        EXPECT_EQ(0, platform::OpenFileCount());
        EXPECT_FALSE(bench.qrv.exists("QRV/MDF.TMP"));
        if (sent < 2) { // the header did not come: nothing changes
            EXPECT_EQ("old 1", bench.file("QRV/MDF1"));
            EXPECT_EQ("old 2", bench.file("QRV/MDF2"));
        } else if (sent < firstOfSecond) { // the batch ends before its first definition
            EXPECT_FALSE(bench.qrv.exists("QRV/MDF1"));
        } else {
            EXPECT_EQ(first, bench.file("QRV/MDF1"));
            EXPECT_FALSE(bench.qrv.exists("QRV/MDF2"));
        }
        if (sent >= 2) {
            const auto log = LogLines(bench.file("QRV/QRVDATA/COM.LOG"));
            EXPECT_EQ("Batch File: b", log.front());
        }
        if (HasFailure()) break;
    }
}

// A frame too short for its fields counts as a failed frame.
TEST(DefinitionUpload, AShortFrameEndsTheUpload) {
    UploadBench bench;
    auto frames = HostFrames(qrvhost::BuildJ7Upload(SampleBatch({mdftest::GENERAL_SCAN}, "")));
    frames[5].resize(frames[5].size() - 4); // the time and storage frame
    bench.send(frames);
    ASSERT_TRUE(bench.serve());
    EXPECT_FALSE(bench.qrv.exists("QRV/MDF1"));
    EXPECT_EQ(0, platform::OpenFileCount());
}

} // namespace
