// qrvctl commands of the instrument's files: files (listing with sizes), download (named files,
// or every file of the data directory) and decode (a data file as a table).
#include "host/data_file_reader.h"
#include "host/file_transfer_client.h"
#include "host/qrvctl_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <unistd.h>

namespace qrvhost {

namespace {

namespace fs = std::filesystem;

// The numbers are the directory selectors that ListFiles and DownloadFile take; Download uses 0,
// the data directory.
int ParseSelector(const std::string& text) {
    if (text == "0" || text == "data") return 0;
    if (text == "1" || text == "install") return 1;
    if (text == "2" || text == "root") return 2;
    throw UsageError("--dir takes data, install or root (0, 1, 2)");
}

// A --dir without a value fails the first test and is reported as an unknown argument.
int Files(QrvctlSession& session, const std::vector<std::string>& args) {
    int selector = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            selector = ParseSelector(args[++i]);
        else
            throw UsageError("unknown argument '" + args[i] + "'");
    }
    const std::vector<ListedFile> files = ListFiles(session.client(), selector);
    if (session.options().json) {
        // Made an array explicitly, so that an empty directory prints as [] and not as null. The
        // ordered type keeps name ahead of size.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ListedFile& f : files)
            list.push_back({{"name", f.name}, {"size", f.size}});
        session.out() << list.dump(2) << "\n";
        return 0;
    }
    for (const ListedFile& f : files) {
        // The buffer holds the size column only. The name is streamed separately, as its length
        // has no bound here.
        char line[64];
        std::snprintf(line, sizeof line, "%10d  ", f.size);
        session.out() << line << f.name << "\n";
    }
    return 0;
}

// Progress on a terminal: bytes, rate and time left, rewritten in place.
class ProgressLine {
  public:
    // Shows nothing unless standard error is a terminal, which keeps the carriage returns out of
    // redirected logs. The clock starts here, so build the object just before the transfer.
    explicit ProgressLine(std::string name)
        : name_(std::move(name)), shown_(isatty(STDERR_FILENO) != 0),
          start_(std::chrono::steady_clock::now()) {}
    void operator()(int64_t done, int64_t size) {
        if (!shown_) return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // An average since the start, not the momentary speed: 2000 of 10000 bytes after 4 s give
        // 500 B/s and 8000 / 500 = 16 s left. The tests for zero avoid a division by zero at the
        // first call.
        const double rate = seconds > 0 ? double(done) / seconds : 0.0;
        const double left = rate > 0 ? double(size - done) / rate : 0.0;
        std::fprintf(stderr, "\r%-16s %10lld / %lld bytes  %7.0f B/s  %5.0f s left ", name_.c_str(),
                     static_cast<long long>(done), static_cast<long long>(size), rate, left);
        // The line end comes once everything has arrived, so that later output does not overwrite
        // the finished line.
        if (done >= size) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

  private:
    std::string name_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
};

// Downloads one listed name into dir. The bytes go to a temporary file first, which takes the
// final name only when the whole file has arrived.
void DownloadInto(QrvctlSession& session, const std::string& name, const fs::path& dir,
                  int64_t listedSize = -1) {
    // The name comes from the instrument or the command line, so LocalFileName decides what it is
    // called here. An empty result means it cannot be used.
    const std::string local = LocalFileName(name);
    if (local.empty()) throw UsageError("'" + name + "' cannot name a local file");
    ProgressLine progress(local);
    Bytes content;
    try {
        // The whole file is held in memory, so its size can be checked before anything is written
        // to disk.
        content = DownloadFile(session.client(), 0, name,
                               [&](int64_t done, int64_t size) { progress(done, size); });
    } catch (const LinkError& e) {
        // Thrown again as a LinkError with the file's name added: Download catches this type and
        // goes on with the next file.
        throw LinkError("download of " + name + " failed: " + e.what());
    }
    // A negative listedSize, the default, means that no size is known and skips the check.
    if (listedSize >= 0 && int64_t(content.size()) != listedSize)
        throw LinkError("download of " + name + " failed: the instrument sent " +
                        std::to_string(content.size()) + " bytes of the " +
                        std::to_string(listedSize) + " it listed");
    const fs::path target = dir / local;
    // In the same directory as the target, so the rename stays within one file system and needs no
    // copying. For "a.dat" it is ".a.dat.part".
    const fs::path partial = dir / ("." + local + ".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
        // Closing before the test brings out errors on buffered bytes; a failed open is caught by
        // the same test.
        out.close();
        if (!out) {
            // With an error code remove does not throw, so the LinkError below is what the caller
            // gets, even when there was no partial file to remove.
            std::error_code ec;
            fs::remove(partial, ec);
            throw LinkError("download of " + name + ": cannot write " + target.string());
        }
    }
    // On POSIX systems this replaces an older target in one step, so a reader sees either the old
    // file or the whole new one.
    fs::rename(partial, target);
    session.out() << name << " -> " << target.string() << " (" << content.size() << " bytes)\n";
}

// Works in two ways: named files are checked against the listing and fetched even if present
// locally, while --all skips those already there with the listed size. A LinkError on one file is
// counted, and the rest are still tried.
int Download(QrvctlSession& session, const std::vector<std::string>& args) {
    std::vector<std::string> names;
    fs::path dir = ".";
    bool all = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--all" && i + 1 < args.size())
            all = true, dir = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            throw UsageError("unknown argument '" + args[i] + "'");
        else
            names.push_back(args[i]);
    }
    // True when both were given or neither: --all with names compares true with true, and no
    // arguments at all false with false.
    if (all == !names.empty()) throw UsageError("name files to download, or --all DIR");
    std::error_code ec;
    // The error is ignored because the next line decides: what counts is that a directory stands
    // there afterwards, new or old.
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) throw UsageError("'" + dir.string() + "' is no directory");
    int skipped = 0, failed = 0;
    if (!all) {
        // Each name must be in the data directory's listing, whose size the file must have.
        const std::vector<std::string> listed = ListNames(session.client(), 0);
        for (const std::string& name : names) {
            // The position found is also the index given to ListedSize, so listed must keep the
            // order in which the instrument sent it.
            const auto at = std::find(listed.begin(), listed.end(), name);
            try {
                if (at == listed.end())
                    throw LinkError(name + " is not in the instrument's data directory");
                DownloadInto(session, name, dir,
                             ListedSize(session.client(), int32_t(at - listed.begin())));
            } catch (const LinkError& e) {
                std::cerr << "qrvctl download: " << e.what() << "\n";
                ++failed;
            }
        }
        return failed ? 1 : 0;
    }
    for (const ListedFile& f : ListFiles(session.client(), 0)) {
        const std::string local = LocalFileName(f.name);
        // Names that cannot be used locally are passed over without being counted as skipped or
        // failed.
        if (local.empty()) continue;
        std::error_code sizeError;
        // A missing file sets sizeError and so gets downloaded. Sizes are compared, not contents.
        // As unfinished downloads do not carry the final name, running --all again after a break
        // fetches what is still missing.
        const auto have = fs::file_size(dir / local, sizeError);
        if (!sizeError && have == uintmax_t(f.size)) {
            ++skipped;
            continue;
        }
        try {
            DownloadInto(session, f.name, dir, f.size);
        } catch (const LinkError& e) {
            // The others are still fetched; the failed one left no file under its name.
            std::cerr << "qrvctl download: " << e.what() << "\n";
            ++failed;
        }
    }
    session.out() << skipped << " already there\n";
    if (failed) session.out() << failed << " failed\n";
    // One failed file is enough for status 1, even if all the others arrived.
    return failed ? 1 : 0;
}

// Quotes a field only if it holds a comma or a quote, and doubles the quotes inside: a,"b" becomes
// "a,""b""".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Nine significant digits are enough to restore a single-precision value exactly. The longest
// result, with sign and exponent, fits well within the buffer.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Works on a local file and does not call session.client(), so no link is opened.
int Decode(QrvctlSession& session, const std::vector<std::string>& args) {
    std::string file;
    bool csv = false;
    for (const std::string& a : args) {
        if (a == "--csv")
            csv = true;
        else if (a.rfind("--", 0) == 0 || !file.empty())
            throw UsageError("unknown argument '" + a + "'");
        else
            file = a;
    }
    if (file.empty()) throw UsageError("name a data file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read '" + file + "'");
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DataFile f;
    try {
        f = ParseDataFile(bytes);
    } catch (const DecodeError& e) {
        // Handled here and not left to main, which would report it as a faulty reply of the
        // instrument; the message names the file instead.
        std::cerr << "qrvctl decode: " << file << ": " << e.what() << "\n";
        return 1;
    }
    std::ostream& out = session.out();
    // --csv wins when --json is given too.
    if (session.options().json && !csv) {
        nlohmann::ordered_json j;
        j["kind"] = DataFileKindName(f.kind);
        j["samples"] = f.samples;
        j["utc"] = f.utc;
        nlohmann::ordered_json columns = nlohmann::ordered_json::array();
        for (const DataColumn& c : f.columns)
            columns.push_back({{"name", c.name}, {"unit", c.unit}});
        j["columns"] = columns;
        nlohmann::ordered_json records = nlohmann::ordered_json::array();
        for (const DataRecord& r : f.records) {
            nlohmann::ordered_json row;
            row["time"] = IsoTime(r.time);
            // Values belong to columns by position, so a record must not have more values than
            // there are columns. The column names become the keys of the row.
            for (size_t i = 0; i < r.values.size(); ++i)
                row[f.columns[i].name] = r.values[i];
            records.push_back(row);
        }
        j["records"] = records;
        out << j.dump(1) << "\n";
        return 0;
    }
    // Both table forms share the code below and differ in the separator alone. A column "T" with
    // unit "K" is headed "T (K)"; one without a unit has just its name.
    const char* separator = csv ? "," : "\t";
    out << "time";
    for (const DataColumn& c : f.columns)
        out << separator << CsvField(c.unit.empty() ? c.name : c.name + " (" + c.unit + ")");
    out << "\n";
    for (const DataRecord& r : f.records) {
        out << IsoTime(r.time);
        for (double v : r.values)
            out << separator << Number(v);
        out << "\n";
    }
    return 0;
}

// Built before main, like the registrations of the other command files. Nothing refers to this
// array by name, so the object file has to be linked in directly: a linker would not pick it out
// of a static library.
const QrvctlRegistration registrations[] = {
    QrvctlRegistration({"files", "[--dir data|install|root]",
                        "list a directory with sizes (E3, G1); stored data files as M: names; "
                        "--json for JSON",
                        Files}),
    QrvctlRegistration({"download", "NAME... [--to DIR] | --all DIR",
                        "download files (G4, T2, G5); --all fetches every file of the data "
                        "directory not already in DIR with the same size",
                        Download}),
    QrvctlRegistration({"decode", "FILE [--csv]",
                        "a data file as a table: one row per record, UTC times, physical units; "
                        "--json for JSON",
                        Decode}),
};

} // namespace

} // namespace qrvhost
