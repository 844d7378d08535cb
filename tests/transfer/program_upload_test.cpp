// A new program through the upload commands: it takes the program's name only when its signature
// verifies with the installation's key; otherwise the programs stay as they were.
#include "app/command_line.h"
#include "app/run_program.h"
#include "core/platform/platform.h"
#include "host/program_signing.h"
#include "platform/platform_setup.h"
#include "platform/program_signature.h"
#include "tests/transfer/test_signing.h"
#include "tests/transfer/transfer_support.h"
#include <gtest/gtest.h>

namespace {

using namespace transfer_test;

// Uploads programs as QRV.EXE through the command handlers and checks which of them get installed,
// then compares the host's signing library with the instrument's own check and seeds a demo
// installation with a given key. The fixture stores the public half of one key as QRV.KEY and
// plants a current and a previous program, so a test signs with that key for a program to be
// accepted and with the other for one to be refused. The screen's row 17 carries the verdict.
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
    // The two planted texts differ, so a renaming between QRV.EXE and QRV.OLD shows as well as an
    // overwrite. These checks do not stop the test, so a loop goes on to its next case.
    void expectProgramsUnchanged() {
        EXPECT_EQ(qrv.readFile("QRV/QRV.EXE"), "current program");
        EXPECT_EQ(qrv.readFile("QRV/QRV.OLD"), "previous program");
        EXPECT_FALSE(qrv.exists("QRV/.UPLOAD"));
        EXPECT_EQ(platform::OpenFileCount(), 0);
    }
};

TEST_F(ProgramUploadTest, ASignedProgramBecomesQrvExeAndTheCurrentOneQrvOld) {
    const std::string signedProgram = key.sign(program);
    // Selector 1 stores under QRV/, and the lower-case name still reaches QRV.EXE. The 3080 bytes
    // go as 15 blocks of 200 and one of 80.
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
    // Byte 100 lies in the 3000 program bytes, so the trailer is still found and names the right
    // key; only the signature fails.
    altered[100] ^= 1;
    std::string badTrailer = key.sign(program);
    // The last byte belongs to the signature, which leaves program, marker and key id intact.
    badTrailer[badTrailer.size() - 1] ^= 0x80;
    // Each reason is a part of the text expected on row 17. The cut trailer keeps 40 of its 80
    // bytes: marker, key id and 24 bytes of signature.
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
    // The null pointer means no key file at all; without the cast the list would have no single
    // element type.
    for (const char* keyText : {"", "not a key", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(keyText ? keyText : "no QRV.KEY");
        if (keyText)
            qrv.writeFile("QRV/QRV.KEY", keyText);
        else
            std::remove((qrv.root() + "/QRV/QRV.KEY").c_str());
        // Signed with the fixture's proper key, so only the state of QRV.KEY can cause the
        // refusal.
        UploadDirect(1, "QRV.EXE", key.sign(program));
        expectProgramsUnchanged();
    }
}

TEST_F(ProgramUploadTest, TheHostCannotReplaceTheKeyNorLeaveTheProgramHalfWritten) {
    UploadDirect(1, "qrv.key", otherKey.keyFile());
    EXPECT_EQ(qrv.readFile("QRV/QRV.KEY"), key.keyFile());
    // Had the other key been stored above, this program would verify and be installed.
    UploadDirect(1, "QRV.EXE", otherKey.sign(program));
    expectProgramsUnchanged();
    // Abandoned after the first flush.
    UploadDirect(1, "QRV.EXE", key.sign(Pattern(2100000)), 200, 0);
    // The program was validly signed and longer than the 2000000-byte buffer, so only the closing
    // flag 0 keeps it out, and the part already flushed must be gone too.
    expectProgramsUnchanged();
}

TEST_F(ProgramUploadTest, AProgramChangedOnDiskAfterItsUploadNoLongerVerifies) {
    UploadDirect(1, "QRV.EXE", key.sign(program));
    std::string onDisk = qrv.readFile("QRV/QRV.EXE");
    // Flips one bit inside the program bytes; the check has to read the file again to notice.
    onDisk[7] ^= 0x40;
    qrv.writeFile("QRV/QRV.EXE", onDisk);
    char reason[80];
    EXPECT_EQ(VerifyProgramFile(PROGRAM_PATH, reason, sizeof reason), 0);
    EXPECT_STREQ(reason, "signature does not match");
}

} // namespace

namespace {

// The signing tool's library and the instrument's check read the trailer each on their own.
TEST(ProgramSignatures, WhatTheHostSignsTheInstrumentVerifiesAndBothRefuseTheSameFaults) {
    test::SimInstrument qrv;
    const qrvhost::SigningKey key = qrvhost::GenerateSigningKey();
    ASSERT_TRUE(platform::InstallVerificationKey(qrvhost::VerificationKeyText(key)));
    EXPECT_EQ(qrv.readFile("QRV/QRV.KEY"), qrvhost::VerificationKeyText(key));
    // Four digits instead of 64 are refused. The check of the signed program below still needs the
    // first key in place.
    EXPECT_FALSE(platform::InstallVerificationKey("0123"));

    const std::string text = Pattern(5000, 9);
    const std::vector<uint8_t> program(text.begin(), text.end());
    std::vector<uint8_t> signedProgram = qrvhost::SignProgram(key, program);
    // The trailer is 8 bytes of marker, 8 of key id and 64 of signature, so 5000 bytes become
    // 5080.
    ASSERT_EQ(signedProgram.size(), program.size() + 80);
    auto write = [&](const std::vector<uint8_t>& bytes) {
        qrv.writeFile("QRV/QRV.EXE", std::string(bytes.begin(), bytes.end()));
    };
    write(signedProgram);
    EXPECT_TRUE(platform::CheckProgramFile(PROGRAM_PATH).verified);
    // An empty reason means the program is accepted.
    EXPECT_EQ(qrvhost::CheckSignedProgram(key.publicKey, signedProgram), "");

    // Tried before the program is altered, so the key is the only thing that can be wrong.
    const qrvhost::SigningKey other = qrvhost::ParseSigningKey(std::string(64, 'a'));
    EXPECT_EQ(qrvhost::CheckSignedProgram(other.publicKey, signedProgram),
              "signed with another key");
    signedProgram[10] ^= 1;
    write(signedProgram);
    EXPECT_EQ(platform::CheckProgramFile(PROGRAM_PATH).reason, "signature does not match");
    EXPECT_EQ(qrvhost::CheckSignedProgram(key.publicKey, signedProgram),
              "signature does not match");
    write(program);
    EXPECT_EQ(platform::CheckProgramFile(PROGRAM_PATH).reason, "not signed");
    EXPECT_EQ(qrvhost::CheckSignedProgram(key.publicKey, program), "not signed");
}

} // namespace

namespace {

TEST(ProgramSignatures, TheDemoInstallationTakesTheKeyGivenOnTheCommandLine) {
    const qrvhost::SigningKey key = qrvhost::GenerateSigningKey();
    // The second text is all hexadecimal digits but one short of the 64 a key needs.
    for (const std::string& given : {std::string("not a key"), std::string(63, '1')}) {
        // A new instrument for each text, so files from an earlier round cannot hide or cause a
        // failure.
        test::SimInstrument qrv;
        CommandLine cl;
        cl.seedType = 3;
        cl.programKey = given;
        EXPECT_EQ(SeedDemoInstallation(cl), 1) << given;
        EXPECT_FALSE(qrv.exists("QRV/QRV.KEY"));
        EXPECT_FALSE(qrv.exists("QRV/RAD.ID")); // nothing written
    }
    test::SimInstrument qrv;
    CommandLine cl;
    cl.seedType = 3;
    // The first 64 characters are the digits without the line end; the stored file must have it
    // again.
    cl.programKey = qrvhost::VerificationKeyText(key).substr(0, 64);
    ASSERT_EQ(SeedDemoInstallation(cl), 0);
    EXPECT_EQ(qrv.readFile("QRV/QRV.KEY"), qrvhost::VerificationKeyText(key));
}

} // namespace
