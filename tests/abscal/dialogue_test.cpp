// The absolute calibration's dialogue as the host sees it through I8/I9, the operator's
// Continue and Cancel at each wait, and the calibrations that fail.
#include "tests/abscal/procedure_test_support.h"
#include <algorithm>
#include <stdexcept>

namespace {

using abscaltest::Answer;
using abscaltest::Instrument;
using abscaltest::K6Command;
using abscaltest::Message;
using abscaltest::ProcedureTest;
using hostlink_test::Command;
using hostlink_test::S;

class DialogueTest : public ProcedureTest {
  protected:
    std::vector<float> Values(int code) const {
        std::vector<float> v;
        for (const Message& m : host->messages)
            if (m.code == code) v.push_back(m.value);
        return v;
    }
    // Messages from the first text `from` on.
    std::vector<Message> After(const std::string& from) const {
        const auto& all = host->messages;
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const Message& m) { return m.code == 1 && m.text == from; });
        return {it, all.end()};
    }
    static std::vector<std::string> TextsOf(const std::vector<Message>& ms) {
        std::vector<std::string> t;
        for (const Message& m : ms)
            if (m.code == 1) t.push_back(m.text);
        return t;
    }
};

TEST_F(DialogueTest, ASlowHostSeesTheWholeDialogueInOrder) {
    Instrument i; // type 6: linear, dual housing, N = 10
    Build(i, K6Command(i));
    host->pollPeriodNs = 20 * S; // about 60 messages pile up between two polls
    std::string modeLine;
    double startAngle = 1000.0, coldAngle = 1000.0;
    host->onMessage = [&](const Message& m) {
        if (m.code == 1 && m.text == "Now integrating on cold target..." && modeLine.empty()) {
            modeLine = qrv->row(13);
            coldAngle = qrv->world().board().elevationAngle();
        }
    };
    qrv->world().clock.addServiceHook([&] {
        if (startAngle == 1000.0 && State.OperatingMode == MODE_ABSOLUTE_CALIBRATION)
            startAngle = qrv->world().board().elevationAngle();
    });
    const std::string before = qrv->readFile("QRV/ABSCAL.CLB");
    Run();
    ASSERT_TRUE(host->finished);

    EXPECT_EQ(Values(108), std::vector<float>{15.0f});
    std::vector<float> expected;
    for (int k = 1; k <= 15; ++k)
        expected.push_back(float(k));
    EXPECT_EQ(Values(109), expected);
    // Every integration of every repetition arrived: 1..40 fifteen times.
    const std::vector<float> counts = Values(105);
    ASSERT_EQ(counts.size(), 15u * 40u);
    for (size_t k = 0; k < counts.size(); ++k)
        ASSERT_EQ(counts[k], float(k % 40 + 1)) << k;
    // Dual housing: receiver 1's first two channels stand in the receiver 2 fields.
    EXPECT_EQ(Values(103).front(), 90.0f);
    EXPECT_EQ(Values(104).front(), 150.0f);
    const std::vector<float> v1 = Values(106), v2 = Values(107);
    EXPECT_GT(v1.back(), 0.5f);
    EXPECT_GT(v2.back(), 0.5f);
    EXPECT_NE(v1.back(), v2.back());

    const std::vector<std::string> repetition = {
        "Moving elevation mirror to ambient target...",
        "Now integrating on ambient temp. target...",
        "Moving mirror to cold target...",
        "Now integrating on cold target...",
        "Adding noise to receiver inputs...",
        "Moving elevation mirror back to ambient target...",
        "Now integrating on ambient temp. target...",
        "",
        "Now calculating calibration parameters..."};
    const std::vector<std::string> texts = host->texts();
    ASSERT_EQ(texts.size(), 15 * repetition.size() + 3);
    EXPECT_TRUE(std::equal(repetition.begin(), repetition.end(), texts.begin()));
    EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
              (std::vector<std::string>{"Moving elevation mirror back to scene...",
                                        "Calibration successfull! Save? (Continue / Cancel)",
                                        "Calibration saved!"}));
    EXPECT_EQ(host->waits, 1);
    EXPECT_EQ(modeLine.substr(14, 23), "ABSOLUTE CALIBRATION...");
    EXPECT_EQ(qrv->row(13).substr(14, 23), "STANDBY                ");
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
    EXPECT_NE(qrv->readFile("QRV/ABSCAL.CLB"), before);
    EXPECT_NEAR(coldAngle, 0.0, 1.0) << "the cold target's side";
    EXPECT_NEAR(qrv->world().board().elevationAngle(), startAngle, 1.0)
        << "the mirror is back where it started";
}

TEST_F(DialogueTest, CancelAtTheColdTargetWaitTakesEffectAfterTheNextIntegration) {
    Instrument i;
    i.type = 12; // internal target, manual target change: two operator waits
    i.n = 4;
    Build(i, K6Command(i));
    host->policy = [](int n, const std::string&) {
        return n == 0 ? Answer::Continue : Answer::Cancel;
    };
    Run();
    ASSERT_TRUE(host->finished);
    const std::vector<Message> tail = After("Change to Cold Target and press 'Continue'!");
    ASSERT_FALSE(tail.empty());
    std::vector<int> codes;
    for (const Message& m : tail)
        codes.push_back(m.code);
    EXPECT_EQ(codes, (std::vector<int>{1, 1002, 101, 1, 105, 1, 1}));
    EXPECT_EQ(tail[4].value, 5.0f) << "the first cold integration (after four hot ones)";
    EXPECT_EQ(TextsOf(tail).back(), "Calibration cancelled!");
    EXPECT_EQ(host->waits, 2);
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
}

TEST_F(DialogueTest, CancelAtTheSaveQuestionDiscardsTheNewValues) {
    Instrument i;
    i.type = 12;
    i.n = 4;
    Build(i, K6Command(i));
    host->policy = [](int n, const std::string&) {
        return n < 2 ? Answer::Continue : Answer::Cancel;
    };
    const std::string before = qrv->readFile("QRV/ABSCAL.CLB");
    Run();
    ASSERT_TRUE(host->finished);
    EXPECT_EQ(host->texts().back(), "Calibration aborted!");
    EXPECT_EQ(qrv->readFile("QRV/ABSCAL.CLB"), before);
    EXPECT_NEAR(Calibration.Tsys[0], True(0, "Tsys") + 30.0, 0.01) << "the stored set is back";
}

TEST_F(DialogueTest, AnOperatorWhoNeverAnswersIsCancelledByTheHost) {
    Instrument i;
    i.type = 12;
    i.n = 4;
    Build(i, K6Command(i));
    host->policy = [](int, const std::string&) { return Answer::Nothing; };
    host->timed.push_back({600 * S, Command('L', '1')});
    Run();
    ASSERT_TRUE(host->finished);
    // The first wait held ten minutes; the cancellation came with the next integration.
    EXPECT_EQ(host->waits, 1);
    EXPECT_GT(host->messages.back().ns, 600 * S);
    EXPECT_EQ(host->texts().back(), "Calibration cancelled!");
    EXPECT_EQ(Values(105), std::vector<float>{1.0f});
}

TEST_F(DialogueTest, NoColdLoadEndsTheCalibrationAndLeavesTheFile) {
    Instrument i;
    i.type = 8;
    i.n = 37;
    i.scenario = R"({"targets": {"cold": 0}})";
    Build(i, K6Command(i));
    const std::string before = qrv->readFile("QRV/ABSCAL.CLB");
    Run();
    ASSERT_TRUE(host->finished);
    EXPECT_EQ(host->texts().back(), "No response to cold load. Calibr. terminated!");
    EXPECT_EQ(Values(109), std::vector<float>{1.0f});
    EXPECT_EQ(host->waits, 0);
    EXPECT_EQ(qrv->readFile("QRV/ABSCAL.CLB"), before);
    EXPECT_EQ(State.OperatingMode, MODE_STANDBY);
}

TEST_F(DialogueTest, DeadNoiseDiodeEndsTheCalibration) {
    Instrument i;
    i.type = 8;
    i.n = 37;
    i.scenario = R"({"receivers": {"1": {"Tn": [0, 0, 0, 0, 0, 0, 0]}}})";
    Build(i, K6Command(i));
    Run();
    ASSERT_TRUE(host->finished);
    EXPECT_EQ(host->texts().back(), "No noise diode response. Calibr. terminated!");
}

TEST_F(DialogueTest, DickeCancelAtTheAmbientWaitAndTheDetailsFile) {
    Instrument i;
    i.type = 4; // manual target change: the Dicke sequence waits at both targets
    i.dicke = true;
    i.n = 4;
    Build(i, K6Command(i));
    host->policy = [](int, const std::string&) { return Answer::Cancel; };
    Run();
    ASSERT_TRUE(host->finished);
    const std::vector<Message> tail = After("Change to Ambient Target and press 'Continue'!");
    std::vector<int> codes;
    for (const Message& m : tail)
        codes.push_back(m.code);
    EXPECT_EQ(codes, (std::vector<int>{1, 1002, 101, 1, 105, 1, 1}));
    EXPECT_EQ(host->texts().back(), "Calibration cancelled!");
    EXPECT_EQ(qrv->readFile("QRV/QRVDATA/ABSCAL.TXT"), "Absolute Calibration Details:\r\n\r\n");
}

// A power failure at any moment of the save leaves the stored calibration or the new one,
// never a mixture: the cut ends the program from inside the virtual clock.
TEST_F(DialogueTest, PowerCutDuringTheSaveLeavesTheOldOrTheNewFile) {
    struct PowerCut {};
    std::string newFile;
    {
        Instrument i;
        i.type = 12;
        i.n = 4;
        Build(i, K6Command(i));
        Run();
        newFile = qrv->readFile("QRV/ABSCAL.CLB");
    }
    int sawOld = 0, sawNew = 0;
    for (uint64_t delayMs : {0, 1, 2, 5, 10, 20, 50, 100, 200, 400}) {
        Instrument i;
        i.type = 12;
        i.n = 4;
        Build(i, K6Command(i));
        const std::string before = qrv->readFile("QRV/ABSCAL.CLB");
        uint64_t cutAt = 0;
        host->onMessage = [&](const Message& m) {
            if (m.code == 1002 && host->waits == 2) cutAt = m.ns + delayMs * hostlink_test::MS;
        };
        qrv->world().clock.addServiceHook([&] {
            if (cutAt && qrv->world().clock.now() >= cutAt) throw PowerCut{};
        });
        EXPECT_THROW(qrv->runMain(), PowerCut);
        const std::string after = qrv->readFile("QRV/ABSCAL.CLB");
        // The runs are deterministic: the new file is the one the uncut run saved.
        EXPECT_TRUE(after == before || after == newFile) << delayMs;
        sawOld += after == before;
        sawNew += after != before;
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

} // namespace
