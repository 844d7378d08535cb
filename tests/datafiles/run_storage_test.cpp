// A measurement run on the simulator stores its files: brightness temperatures, meteorology,
// housekeeping and detector voltages of every second land in their containers and decode.
#include "host/lib/mdf_builder.h"
#include "measure/measurement_files.h"
#include "tests/datafiles/data_file_bench.h"
#include <cstring>

namespace {

using namespace datafiles_test;

// The hook stands in for the operator: once start-up is over it requests the measurement from
// inside the running program. The checks read the containers only after runMain has returned.
TEST(RunStorage, ARunOfTwentySecondsStoresItsRecordsInEveryContainer) {
    test::SimInstrument qrv(R"({"disk": {"free_kb": 2000000}})");
    qrv.writeMinimalInstallation(3);
    const qrvhost::MdfDescription d = qrvhost::ParseMdfDescription(nlohmann::json::parse(R"json({
      "Name": "run.mdf",
      "Products": [0, 0, 0, 43, 0, 0, 0, 0, 0, 3, 0, 0, 3],
      "IntegrationTimes": {"HKD": 1, "MET": 1, "BRT": 1},
      "DataFileName": "RUNTEST",
      "UtcFlag": 1, "TerminationMode": 0, "StopMode": 0, "Duration": 20,
      "StoreData": 1, "AutonomousOperation": 1,
      "ScanMode": 0, "ConstantAngle": 90.0,
      "DetectorVoltageRecording": 1
    })json"));
    const qrvhost::Bytes file = qrvhost::BuildMdfFile(d);
    qrv.writeFile("QRV/MDF1", std::string(file.begin(), file.end()));
    Batch.MdfCount = 1;
    std::strcpy(Batch.MdfNames[0], "run.mdf");
    ASSERT_EQ(WriteMdfNames(), 1);
    bool requested = false;
    // The hook is called again and again; the flag keeps it from requesting a second run.
    qrv.world().clock.addServiceHook([&] {
        if (requested || qrv.startUpEnd() == 0) return;
        requested = true;
        Batch.BatchRepetitions = 1; // as J9 sets it
        State.OperatingMode = MODE_MEASUREMENT_REQUESTED;
    });
    // The run ends by itself after its duration; then a key ends the program.
    qrv.keyAfterStartUp(60 * sim::NS_PER_S, 'q');
    qrv.runMain();

    for (const char* kind : {"BRT", "MET", "HKD", "LV0"}) {
        SCOPED_TRACE(kind);
        const std::string k = kind;
        const auto list =
            qrvhost::ParseFileList(Span(qrv.readFile("QRV/QRVDATA/" + k + "/" + k + ".FN")));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, "RUNTEST." + k);
        const std::string data = qrv.readFile("QRV/QRVDATA/" + k + "/" + k + ".DAT");
        const auto f =
            qrvhost::ParseDataFile(Span(data.substr(size_t(list[0].offset), size_t(list[0].size))));
        // One record a second for 20 seconds gives about 20; the margin of five either way allows
        // for the start and end of the run.
        EXPECT_GE(f.samples, 15);
        EXPECT_LE(f.samples, 25);
        // Equal times are accepted, only a step backwards is not.
        for (size_t i = 1; i < f.records.size(); ++i)
            EXPECT_GE(f.records[i].time, f.records[i - 1].time);
        if (k == "BRT") {
            EXPECT_EQ(f.channelCount, State.DistinctChannelCount);
            // The last two values are elevation and azimuth, so the last but one must show the
            // ConstantAngle of 90.
            EXPECT_NEAR(f.records.back().values[f.records.back().values.size() - 2], 90.0, 0.05);
        }
        if (k == "HKD") {
            // The housekeeping entry of Products reaches the file as its group mask.
            EXPECT_EQ(f.hkdMask, 43);
        }
    }
}

} // namespace
