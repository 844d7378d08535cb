// qrvctl's definition and settings commands against qrv on the simulator, paced to real time,
// over RFC 2217 on loopback.
#include "host/lib/mdf_builder.h"
#include "tests/measure/mdf_samples.h"
#include "tests/measure/mdf_test_support.h"
#include "tests/paced/paced_qrv.h"
#include <csignal>

namespace {

// Drives qrvctl's upload, batch, config, scaling, recovery and logging commands against a running
// qrv process, then checks the files the instrument leaves behind. The PacedQrv base supplies the
// temporary installation, start() and qrvctl(); a test writes its input files before start(),
// which fills in the link that qrvctl() passes on. The refusal test starts no process and sets
// that link itself.
class QrvctlDefinitions : public pacedtest::PacedQrv {
  protected:
    QrvctlDefinitions() : PacedQrv("qrvctl-mdf") {}
};

TEST_F(QrvctlDefinitions, UploadBatchConfigScalingRecoveryAndLogging) {
    const nlohmann::json batch = {{"BatchFileName", "two.bat"},
                                  {"BatchRepetitions", 2},
                                  {"Definitions",
                                   {nlohmann::json::parse(mdftest::CONSTANT_ANGLE_FULL),
                                    nlohmann::json::parse(mdftest::GENERAL_SCAN)}}};
    write("batch.json", batch.dump(2));
    // The assertions inside start() only return from start() itself, so this wrapper is what stops
    // the test when the process or its link did not come up.
    ASSERT_NO_FATAL_FAILURE(start());

    auto r = qrvctl({"upload", root + "/batch.json"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ("uploaded 2 definitions (two.bat), batch repeated 2 times\n", r.out);

    r = qrvctl({"batch", "--json"});
    ASSERT_EQ(0, r.status) << r.err;
    const auto listing = nlohmann::json::parse(r.out);
    EXPECT_EQ("two.bat", listing["BatchFileName"]);
    EXPECT_EQ((std::vector<std::string>{"zenith_full.mdf", "scan.mdf"}),
              listing["MdfNames"].get<std::vector<std::string>>());

    r = qrvctl({"config", "set", "SwitchDelayMs=70", "PcVersion=1"});
    ASSERT_EQ(0, r.status) << r.err;
    r = qrvctl({"config", "get", "--json"});
    ASSERT_EQ(0, r.status) << r.err;
    const auto config = nlohmann::json::parse(r.out);
    EXPECT_EQ(70, config["SwitchDelayMs"]);
    EXPECT_EQ(1, config["PcVersion"]);
    // FilterDepth was not named in the set command, so this looks at a setting beside the two
    // changed ones.
    EXPECT_EQ(1, config["FilterDepth"]);

    r = qrvctl({"scaling", "set", "F7=1", "Irr1.Scale=42.5"});
    ASSERT_EQ(0, r.status) << r.err;
    r = qrvctl({"scaling", "get", "--json"});
    ASSERT_EQ(0, r.status) << r.err;
    const auto scaling = nlohmann::json::parse(r.out);
    // Flag names count from zero: F7 is element 7 of the array.
    EXPECT_EQ(1, scaling["Flags"][7]);
    EXPECT_FLOAT_EQ(42.5f, scaling["Irr1.Scale"].get<float>());

    r = qrvctl({"recovery", "on"});
    EXPECT_EQ("recovery on\n", r.out) << r.err;
    r = qrvctl({"logging", "on"});
    EXPECT_EQ(0, r.status) << r.err;
    r = qrvctl({"config", "set", "NoSuchSetting=1"});
    EXPECT_EQ(2, r.status);

    // The files are read only after wait() has returned, when the process can no longer be writing
    // them.
    qrv->signal(SIGTERM);
    EXPECT_EQ(0, qrv->wait());

    const auto a = qrvhost::ParseMdfBatchDescription(batch);
    // The expected bytes come from the host's own builder on the same JSON, so this shows that the
    // definitions arrive unchanged, not that the builder's format is right.
    EXPECT_EQ(mdftest::AsString(qrvhost::BuildMdfFile(a.Definitions[0])), read("QRV/MDF1"));
    EXPECT_EQ(mdftest::AsString(qrvhost::BuildMdfFile(a.Definitions[1])), read("QRV/MDF2"));
    // The file holds the delay in steps of 10 ms, so 70 is stored as 7.
    EXPECT_NE(std::string::npos, read("QRV/QRV.CFG").find("7 // 70 ms switch delay"));
    EXPECT_EQ("ACTIVE\r\n", read("QRV/RECOVERY.DAT"));
    EXPECT_EQ("ACTIVE\r\n", read("QRV/FD.DAT"));
    EXPECT_EQ(132u, read("QRV/SENSOR.SCL").size());
}

TEST_F(QrvctlDefinitions, ADescriptionWithAnUnknownFieldIsRefusedBeforeAnythingIsSent) {
    write("bad.json", R"({"Definitions": [{"ScanMode": 0, "Duraton": 600}]})");
    link = "rfc2217://127.0.0.1:1"; // nothing listens: the command must not get that far
    const auto r = qrvctl({"upload", root + "/bad.json"});
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("Duraton")) << r.err;
}

} // namespace
