// A new program through the upload commands: it takes the program's name only when its signature
// verifies with the installation's key; otherwise the programs stay as they were.
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include "tests/transfer/test_signing.h"
#include "tests/transfer/transfer_support.h"
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;

struct ProgramUploadTest : ::testing::Test {
    test::SimInstrument qrv;
    TestKey key{1};
    TestKey otherKey{2};
    const std::string program = Pattern(3000, 5);
    void SetUp() override {
        qrv.writeFile("QRV/QRV.KEY", key.keyFile());
        qrv.writeFile("QRV/QRV.EXE", "current program");
        qrv.writeFile("QRV/QRV.OLD", "previous program");
    }
    void expectProgramsUnchanged() {
        EXPECT_EQ(qrv.readFile("QRV/QRV.EXE"), "current program");
        EXPECT_EQ(qrv.readFile("QRV/QRV.OLD"), "previous program");
        EXPECT_FALSE(qrv.exists("QRV/.UPLOAD"));
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }
};

TEST_F(ProgramUploadTest, ASignedProgramBecomesQrvExeAndTheCurrentOneQrvOld) {
    const std::string signedProgram = key.sign(program);
    UploadDirect(1, "qrv.exe", signedProgram);
    EXPECT_EQ(qrv.readFile("QRV/QRV.EXE"), signedProgram);
    EXPECT_EQ(qrv.readFile("QRV/QRV.OLD"), "current program");
    EXPECT_FALSE(qrv.exists("QRV/.UPLOAD"));
    EXPECT_NE(qrv.row(17).find("verified"), std::string::npos) << qrv.row(17);
    char reason[80];
    EXPECT_EQ(VerifyProgramFile(PROGRAM_PATH, reason, sizeof reason), 1);
}

TEST_F(ProgramUploadTest, ProgramsThatDoNotVerifyAreDeletedAndTheProgramsStayAsTheyWere) {
    std::string altered = key.sign(program);
    altered[100] ^= 1;
    std::string badTrailer = key.sign(program);
    badTrailer[badTrailer.size() - 1] ^= 0x80;
    const struct {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"unsigned", program, "not signed"},
        {"empty", "", "not signed"},
        {"signed with another key", otherKey.sign(program), "another key"},
        {"one program byte altered", altered, "does not match"},
        {"signature altered", badTrailer, "does not match"},
        {"trailer cut short", key.sign(program).substr(0, program.size() + 40), "not signed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UploadDirect(1, "QRV.EXE", c.bytes);
        expectProgramsUnchanged();
        EXPECT_NE(qrv.row(17).find(c.reason), std::string::npos) << qrv.row(17);
    }
}

TEST_F(ProgramUploadTest, WithoutAUsableKeyNoUploadedProgramIsInstalled) {
    for (const char* keyText : {"", "not a key", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(keyText ? keyText : "no QRV.KEY");
        if (keyText)
            qrv.writeFile("QRV/QRV.KEY", keyText);
        else
            std::remove((qrv.root() + "/QRV/QRV.KEY").c_str());
        UploadDirect(1, "QRV.EXE", key.sign(program));
        expectProgramsUnchanged();
    }
}

TEST_F(ProgramUploadTest, TheHostCannotReplaceTheKeyNorLeaveTheProgramHalfWritten) {
    UploadDirect(1, "qrv.key", otherKey.keyFile());
    EXPECT_EQ(qrv.readFile("QRV/QRV.KEY"), key.keyFile());
    UploadDirect(1, "QRV.EXE", otherKey.sign(program));
    expectProgramsUnchanged();
    // Abandoned after the first flush.
    UploadDirect(1, "QRV.EXE", key.sign(Pattern(2100000)), 200, 0);
    expectProgramsUnchanged();
}

TEST_F(ProgramUploadTest, AProgramChangedOnDiskAfterItsUploadNoLongerVerifies) {
    UploadDirect(1, "QRV.EXE", key.sign(program));
    std::string onDisk = qrv.readFile("QRV/QRV.EXE");
    onDisk[7] ^= 0x40;
    qrv.writeFile("QRV/QRV.EXE", onDisk);
    char reason[80];
    EXPECT_EQ(VerifyProgramFile(PROGRAM_PATH, reason, sizeof reason), 0);
    EXPECT_STREQ(reason, "signature does not match");
}

} // namespace
