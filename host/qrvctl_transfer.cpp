// qrvctl commands of file transfer and maintenance: upload-file (C2, T1, C1), delete (E3, E1),
// delete-all-data (T3, T4), role (T5), reset (J4) and update (a signed program, then J4).
#include "host/link_error.h"
#include "host/qrvctl_command.h"
#include "host/upload_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace qrvhost {

namespace {

// Sends files to the instrument, deletes files there, sets its role and restarts it. Wrong
// arguments and unreadable local files throw UsageError before the instrument is asked for
// anything, while a result that falls short is written to standard error and returns 1. An update
// chains upload, reset and a wait for the first answer, each step taken only when the one before
// it succeeded, so a refused program causes no restart. Uploads share a progress callback that
// writes to standard error and keeps standard output for results.
std::vector<uint8_t> ReadLocalFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Cuts at the last separator of either kind: "out/abc.dat" gives "abc.dat", and a path without a
// separator comes back unchanged.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int ParseSelector(const std::string& text) {
    // Only these exact texts pass, so "01" is refused; '2' - '0' then gives the number 2.
    if (text == "0" || text == "1" || text == "2") return text[0] - '0';
    throw UsageError("--dir takes 0 (data), 1 (installation) or 2 (root), not '" + text + "'");
}

// A progress line on a terminal (standard error), nothing otherwise.
TransferProgress TerminalProgress(const std::string& what) {
    // When standard error goes to a file or pipe, the upload gets an empty callback and the \r
    // lines stay out of it.
    if (!isatty(STDERR_FILENO)) return {};
    // The last percentage shown is held by a shared_ptr, so it outlives this function and is
    // common to all copies of the callback. The -1 differs from each real percentage, so the first
    // call prints.
    auto last = std::make_shared<int>(-1);
    return [what, last](size_t done, size_t total) {
        // 1500 of 4000 bytes gives 37. An empty file counts as 100, which also avoids a division
        // by zero.
        const int percent = total == 0 ? 100 : int(done * 100 / total);
        // Writes once per percent at most, however small the pieces sent are.
        if (percent == *last) return;
        *last = percent;
        // The \r overwrites the line in place. Rounding down gives 100 only when done equals
        // total, so the call that ends the line with \n is not skipped as a repeat.
        std::fprintf(stderr, "\r%s: %zu of %zu bytes (%d%%)%s", what.c_str(), done, total, percent,
                     done == total ? "\n" : "");
    };
}

int UploadFileCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    std::string local, target;
    int selector = DATA_DIRECTORY;
    for (size_t i = 0; i < args.size(); ++i) {
        // Steps i onto the option's value, so the loop's own increment passes over it. The error
        // is thrown before the step and therefore names the option.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
            return args[++i];
        };
        if (args[i] == "--to")
            target = next();
        else if (args[i] == "--dir")
            selector = ParseSelector(next());
        else if (local.empty())
            local = args[i];
        else
            throw UsageError("one local file only");
    }
    if (local.empty()) throw UsageError("upload-file needs a LOCAL file");
    // Without --to the local directories are dropped and only the file's own name is sent.
    if (target.empty()) target = BaseName(local);
    const std::vector<uint8_t> bytes = ReadLocalFile(local);
    // The clock starts after the local file has been read, so the time printed is that of the
    // transfer.
    const auto start = std::chrono::steady_clock::now();
    const int64_t kept =
        UploadFile(session.client(), selector, target, bytes, TerminalProgress(target));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The upload counts as done only when the size the instrument reports equals the size sent. A
    // refused name or target shows up here as a different size.
    if (kept != int64_t(bytes.size())) {
        std::cerr << "qrvctl upload-file: the instrument kept no " << bytes.size() << "-byte "
                  << target << " (it reports " << kept
                  << " bytes; a name that is no plain 8.3 name, or a refused target?)\n";
        return 1;
    }
    session.out() << "uploaded " << bytes.size() << " bytes as " << target << " (directory "
                  << selector << ") in " << seconds << " s\n";
    return 0;
}

int DeleteCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    int selector = DATA_DIRECTORY;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir") {
            if (i + 1 >= args.size()) throw UsageError("--dir needs a value");
            selector = ParseSelector(args[++i]);
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.empty()) throw UsageError("delete needs the NAMEs of files");
    // Deletion works by position: DeleteListedFiles gets no names and no selector, only indices
    // into this listing. No other listing should come between the two calls, and the order of this
    // one must stay as received.
    const std::vector<std::string> listed = ListDirectory(session.client(), selector);
    std::vector<int32_t> indices;
    int missing = 0;
    for (const std::string& name : names) {
        const auto it = std::find_if(listed.begin(), listed.end(), [&](const std::string& l) {
            // The lengths are compared first because std::equal with three iterators would read
            // past the end of a shorter name.
            return l.size() == name.size() &&
                   std::equal(l.begin(), l.end(), name.begin(), [](char a, char b) {
                       // Upper and lower case count as equal. The casts are needed because toupper
                       // is undefined for negative char values.
                       return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
                   });
        });
        if (it == listed.end()) {
            std::cerr << "qrvctl delete: " << name << " is not listed in directory " << selector
                      << "\n";
            ++missing;
        } else if (it->compare(0, 2, "M:") == 0) {
            // Stored data files carry the prefix "M:" in the listing. They are left alone and
            // counted with the missing names, so the exit code tells that not all was deleted.
            std::cerr << "qrvctl delete: " << name
                      << " is a stored data file (only delete-all-data removes those)\n";
            ++missing;
        } else {
            // The distance from the start of the listing is the index to send: the third entry
            // gives 2.
            indices.push_back(int32_t(it - listed.begin()));
        }
    }
    // Names that were found are deleted even when others were not. With one of two names unknown,
    // this prints "deleted 1 file(s)" and the command returns 1.
    DeleteListedFiles(session.client(), indices);
    session.out() << "deleted " << indices.size() << " file(s)\n";
    return missing == 0 ? 0 : 1;
}

int DeleteAllDataCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("delete-all-data takes no arguments");
    // The wait happens inside DeleteAllData; a false result is reported as running out of time,
    // not as a refusal.
    if (!DeleteAllData(session.client(), std::chrono::seconds(600))) {
        std::cerr << "qrvctl delete-all-data: the instrument still deletes after 600 s\n";
        return 1;
    }
    session.out() << "all stored data deleted\n";
    return 0;
}

// The words may come in either order. A second role word is refused because role is no longer
// empty by then.
int RoleCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    bool present = false;
    std::string role;
    for (const std::string& a : args) {
        if (a == "--slave-present")
            present = true;
        else if (role.empty() && (a == "master" || a == "slave"))
            role = a;
        else
            throw UsageError("role takes master or slave and --slave-present");
    }
    if (role.empty()) throw UsageError("role needs master or slave");
    // Both settings go out together, so leaving out --slave-present sends "no slave" and does not
    // keep an earlier setting.
    SetRole(session.client(), role == "slave", present);
    session.out() << "role " << role << (present ? ", slave present" : ", no slave") << "\n";
    return 0;
}

int ResetCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError("reset takes no arguments");
    ResetInstrument(session.client());
    // Printed once the reset request is through; unlike update, this command does not wait for the
    // instrument to answer again.
    session.out() << "instrument restarting\n";
    return 0;
}

// B2 until the restarted instrument answers; false after `timeout`. Each try waits only a few
// seconds: a request sent while the instrument still sets up its port is lost (two-wire cable).
bool WaitForStatus(const QrvctlSession& session, std::chrono::seconds timeout,
                   StatusBlock* status) {
    // The timeouts are shortened in a copy, so the caller's session keeps its own.
    QrvctlOptions options = session.options();
    options.timeouts.serve = options.timeouts.reply = std::chrono::seconds(3);
    // Takes what the probing session writes, so it cannot mix with the command's output.
    std::ostringstream quiet;
    QrvctlSession probe(options, quiet);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        try {
            *status = probe.client().readStatus();
            return true;
        } catch (const std::exception&) {
            // Drops the link after a failed try, so that the next one begins with a new
            // connection.
            probe.disconnect();
        }
        // Tested only after a failed try, so there is at least one try, and the total may exceed
        // the timeout by the length of the last one.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

int UpdateCommand(QrvctlSession& session, const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("update needs one SIGNED-PROGRAM");
    const std::vector<uint8_t> program = ReadLocalFile(args[0]);
    // Taken before the upload, so the seconds printed at the end cover the transfer, the restart
    // and the wait.
    const auto start = std::chrono::steady_clock::now();
    // The instrument keeps the program only when its signature verifies; otherwise QRV.EXE is
    // the previous program (or none).
    if (UploadFile(session.client(), INSTALL_DIRECTORY, "QRV.EXE", program,
                   TerminalProgress("QRV.EXE")) != int64_t(program.size())) {
        std::cerr << "qrvctl update: the instrument refused the program (its signature did not "
                     "verify; the console says why); nothing restarted\n";
        return 1;
    }
    // The reset needs the open session, which is closed right after it. The probing session uses
    // the same connection options and would otherwise meet a link still held here.
    ResetInstrument(session.client());
    session.disconnect();
    StatusBlock status;
    if (!WaitForStatus(session, std::chrono::seconds(180), &status)) {
        std::cerr << "qrvctl update: the instrument did not answer within 180 s of its reset\n";
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char version[32];
    // Version 1.2 with build 45 prints as "1.20-45". Both come from the status read after the
    // reset, not from the local file.
    std::snprintf(version, sizeof version, "%.2f-%d", status.programVersion, status.programBuild);
    session.out() << "updated; the instrument runs version " << version << " (" << seconds
                  << " s)\n";
    return 0;
}

const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"upload-file", "LOCAL [--to NAME] [--dir 0|1|2]",
                        "upload a file (C2, T1, C1) to the data (0), installation (1) or root "
                        "(2) directory; default directory 0, name as LOCAL's",
                        UploadFileCommand}),
    QrvctlRegistration({"delete", "NAME... [--dir 0|1|2]",
                        "delete files of a directory (E3 listing, then E1)", DeleteCommand}),
    QrvctlRegistration({"delete-all-data", "",
                        "delete all stored data files (T3), waiting until done (T4)",
                        DeleteAllDataCommand}),
    QrvctlRegistration({"role", "master|slave [--slave-present]",
                        "the instrument's role in a master/slave pair (T5)", RoleCommand}),
    QrvctlRegistration({"reset", "", "store the open data files and restart (J4)", ResetCommand}),
    QrvctlRegistration({"update", "SIGNED-PROGRAM",
                        "replace the instrument's program (upload as QRV.EXE, J4), then wait for "
                        "it to answer and print its version",
                        UpdateCommand}),
};

} // namespace

} // namespace qrvhost
