// qrvctl calibrate absolute: starts the absolute calibration (K6), shows the operator's
// messages as they arrive (I8, I9), answers its questions (IA continue, L1 cancel) and shows
// the new parameters beside the stored ones before the save question.
#include "host/lib/absolute_calibration_client.h"
#include "host/lib/operator_messages.h"
#include "host/qrvctl_command.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace qrvhost {

namespace {

// Set by the signal handler and polled by the loop in CalibrateAbsolute; volatile sig_atomic_t is
// the type the language lets a handler write.
volatile std::sig_atomic_t interrupted = 0;

// Sets the flag and no more. Sending the cancel from here could break into a request that is under
// way on the link, so the loop does it between requests.
void OnInterrupt(int) {
    interrupted = 1;
}

// The test for empty text is needed because strtod then consumes nothing and end already points at
// the terminating zero, as after a full number.
double Number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        throw UsageError(option + " takes a number, not '" + text + "'");
    return v;
}

// Options not given keep the defaults of AbsoluteCalibrationStart. --yes is returned apart, since
// it steers the dialogue here and is no parameter of the K6 command.
AbsoluteCalibrationStart ParseStart(const std::vector<std::string>& args, bool* yes) {
    AbsoluteCalibrationStart start;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value. The reference a still names the option afterwards, so error
        // messages stay right.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--receiver") {
            const std::string& v = next();
            if (v != "1" && v != "2" && v != "both")
                throw UsageError("--receiver takes 1, 2 or both");
            // Each receiver is on unless the other alone was chosen: "1" gives true and false, "2"
            // false and true, "both" true twice.
            start.receiver1 = v != "2";
            start.receiver2 = v != "1";
        } else if (a == "-n") {
            const double n = Number(a, next());
            // The comparison with trunc refuses 10.5, and NaN as well, since NaN differs even from
            // itself. What passes converts to int32_t exactly.
            if (n != std::trunc(n) || n < 4 || n > 150)
                throw UsageError("-n takes a whole number from 4 to 150");
            start.integrationsPerPhase = int32_t(n);
        } else if (a == "--cold-side") {
            const std::string& v = next();
            if (v != "0" && v != "180") throw UsageError("--cold-side takes 0 or 180");
            start.coldSide = v == "180" ? 1 : 0;
        } else if (a == "--hot-temp") {
            start.hotLoadK = Number(a, next());
        } else if (a == "--pressure") {
            start.pressureHpa = Number(a, next());
        } else if (a == "--yes") {
            *yes = true;
        } else {
            throw UsageError("unknown argument '" + a + "'");
        }
    }
    return start;
}

// The texts are compared whole and must match the instrument's letter for letter. A match is the
// loop's one regular way out in CalibrateAbsolute, so a text altered here would leave it polling
// after the calibration has ended.
bool EndsCalibration(const OperatorMessage& m) {
    if (m.code != MESSAGE_TEXT) return false;
    for (const char* end :
         {"Calibration saved!", "Calibration aborted!", "Calibration cancelled!",
          "No response to cold load. Calibr. terminated!",
          "No noise diode response. Calibr. terminated!", "Calibration could not be saved!"})
        if (m.text == end) return true;
    return false;
}

// Enter continues, 'c' cancels; the end of the input cancels too.
bool OperatorContinues(std::ostream& out) {
    out << "[Enter] continue, [c] cancel: " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    // The first character decides: "cancel" works like "c", and an empty line or other text
    // continues.
    return line.empty() || (line[0] != 'c' && line[0] != 'C');
}

// Everything that can be refused or fetched beforehand comes before K6, so that wrong arguments do
// not start a calibration. After that the loop follows the instrument's messages until one of them
// ends the calibration.
int CalibrateAbsolute(QrvctlSession& session, const std::vector<std::string>& args) {
    bool yes = false;
    const AbsoluteCalibrationStart start = ParseStart(args, &yes);
    InstrumentClient& client = session.client();
    std::ostream& out = session.out();
    // The status gives the radiometer type for encoding the parameters and the channel counts
    // needed to decode both calibration summaries.
    const StatusBlock status = client.readStatus();
    const int channels[2] = {int(status.receiver1Frequencies.size()),
                             int(status.receiver2Frequencies.size())};
    Bytes parameters;
    try {
        parameters = EncodeAbsoluteCalibrationStart(start, status.radiometerType);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    // Read before the start, because saving the new calibration would replace the stored one it is
    // to be compared with.
    const CalibrationSummary previous =
        DecodeStoredCalibrationSummary(client.request('L', '5'), channels);
    // Messages left over from before belong to no one.
    while (MessageWaiting(client))
        NextMessage(client);

    const auto reply = DecodeAbsoluteCalibrationStartReply(client.request('K', '6', parameters));
    out << "absolute calibration started: LN2 " << reply.ln2K << " K, hot load " << reply.hotLoadK
        << " K, elevation " << reply.elevation << std::endl;
    // Installed once the instrument has accepted the start. Until then Ctrl-C simply ends qrvctl;
    // from here on it has to cancel the calibration as well.
    std::signal(SIGINT, OnInterrupt);
    // Keeps the cancel to a single L1, whether Ctrl-C or the operator's answer caused it.
    bool cancelSent = false;
    bool saveQuestion = false;
    int result = 1;
    for (;;) {
        // Sending the cancel does not leave the loop: it goes on showing messages until the
        // instrument reports the end.
        if (interrupted && !cancelSent) {
            out << "cancelling\n";
            CancelCalibration(client);
            cancelSent = true;
        }
        if (!MessageWaiting(client)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const OperatorMessage m = NextMessage(client);
        out << DescribeOperatorMessage(m) << std::endl;
        // A prefix test, so text after these words does not matter. The spelling must stay as it
        // is to match. The new parameters are still in memory only (L6), and are shown here ahead
        // of the save question.
        if (m.code == MESSAGE_TEXT && m.text.rfind("Calibration successfull!", 0) == 0) {
            saveQuestion = true;
            const CalibrationSummary fresh =
                DecodeMemoryCalibrationSummary(client.request('L', '6'), channels);
            out << FormatCalibrationComparison(fresh, previous);
        }
        if (m.code == MESSAGE_WAIT_FOR_OPERATOR) {
            // The order of the tests matters: after a cancel nobody is asked and no continue is
            // sent, and with --yes standard input is not read.
            const bool go = !cancelSent && (yes || OperatorContinues(out));
            if (go) {
                ContinueCalibration(client);
                if (saveQuestion) out << "saving\n";
            } else if (!cancelSent) {
                CancelCalibration(client);
                cancelSent = true;
            }
        }
        if (EndsCalibration(m)) {
            // Only a saved calibration counts as success; one that was cancelled, aborted or could
            // not be saved returns 1.
            result = m.text == "Calibration saved!" ? 0 : 1;
            break;
        }
    }
    std::signal(SIGINT, SIG_DFL);
    return result;
}

// Constructing this array before main enters the command in the registry. The name has exactly one
// space, because main joins the two words that way for the lookup.
const QrvctlRegistration registrations[] = {
    QrvctlRegistration(
        {"calibrate absolute",
         "[--receiver 1|2|both] [-n N] [--cold-side 0|180] [--hot-temp K] [--pressure HPA] [--yes]",
         "absolute calibration on the ambient and liquid-nitrogen targets (K6), with the "
         "operator's dialogue (I8, I9, IA, L1); --yes answers Continue everywhere",
         CalibrateAbsolute}),
};

} // namespace

} // namespace qrvhost
