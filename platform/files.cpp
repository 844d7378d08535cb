/*
 * Carries out the program's file operations on a directory tree that stands in for drive C:.
 * Operations that take a path first pass it through MapDosPath, which splits it, finds each
 * component below the configured root ignoring case, and refuses links and parent references; when
 * that fails, the operation returns its failure value and touches nothing. FileOpen and FileClose
 * keep a table of open streams, from which CloseOpenFiles closes whatever is left. A file without
 * any write permission bit plays the part of a DOS read-only file, and the code checks this itself
 * instead of relying on the system.
 */
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int MAX_OPEN_FILES = 64;
std::FILE* openFiles[MAX_OPEN_FILES] = {};

// Refusing ".." keeps a path from climbing above the root. The bytes are compared as unsigned, so
// characters above 0x7F are not mistaken for control characters.
bool ValidComponent(const std::string& c) {
    if (c == "..") return false;
    for (unsigned char ch : c)
        if (ch < 0x20 || ch == ':' || ch == '/' || ch == '\\' || ch == 0x7F) return false;
    return true;
}

// Splits "C:\A\B" into its components; false unless it is an absolute path on drive C:.
bool SplitDosPath(const char* dosPath, std::vector<std::string>* parts) {
    if (!dosPath) return false;
    // The characters are tested in order and the test stops at the first mismatch, so a string
    // shorter than three characters is not read past its end.
    if (!((dosPath[0] == 'C' || dosPath[0] == 'c') && dosPath[1] == ':' &&
          (dosPath[2] == '\\' || dosPath[2] == '/')))
        return false;
    std::string current;
    // The terminator is handled like a separator, which stores the last component before the loop
    // ends. "C:\QRV\\.\MEAS.PAR" gives QRV and MEAS.PAR; "C:\" gives no components and so means
    // the root itself.
    for (const char* p = dosPath + 3;; ++p) {
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (!current.empty() && current != ".") {
                if (!ValidComponent(current)) return false;
                parts->push_back(current);
            }
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return true;
}

// Finds an entry of dir whose name equals name ignoring case; exact spelling first. *st is the
// entry's own status (a link is not followed).
bool FindEntry(const std::string& dir, const std::string& name, std::string* found,
               struct stat* st) {
    // Where two names differ only in case, the exact spelling wins; otherwise the first match in
    // directory order is taken.
    if (lstat((dir + "/" + name).c_str(), st) == 0) {
        *found = name;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            *found = e->d_name;
            ok = lstat((dir + "/" + *found).c_str(), st) == 0;
            break;
        }
    }
    closedir(d);
    return ok;
}

bool IsReadOnly(const struct stat& st) {
    // True only when owner, group and others all lack write permission: 0444 is read-only, 0644 is
    // not.
    return (st.st_mode & 0222) == 0;
}

bool WildcardMatch(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        // Tries the rest of the pattern at each position, the empty end included. For "*.mdf" and
        // "F_NAMES.MDF" the star ends up covering "F_NAMES".
        for (const char* n = name;; ++n) {
            if (WildcardMatch(pattern + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' &&
        std::tolower((unsigned char)*pattern) != std::tolower((unsigned char)*name))
        return false;
    return WildcardMatch(pattern + 1, name + 1);
}

// When all slots are taken, the stream remains usable but is neither counted nor closed by
// CloseOpenFiles.
void Track(std::FILE* f) {
    for (auto& slot : openFiles)
        if (!slot) {
            slot = f;
            return;
        }
}

} // namespace

// Writes hostPath only on success. The last component may turn out to be a directory, so callers
// that need a plain file check for that themselves.
bool MapDosPath(const char* dosPath, bool forCreate, std::string* hostPath) {
    std::vector<std::string> parts;
    if (!SplitDosPath(dosPath, &parts)) return false;
    std::string path = CurrentOptions().root;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string name;
        struct stat st;
        if (!FindEntry(path, parts[i], &name, &st)) {
            // Only the last component may be missing, and only when the caller is about to create
            // it; parent directories are not made here.
            if (!(last && forCreate)) return false;
            name = parts[i]; // a new file takes the spelling the program uses
        } else {
            // A link could lead outside the root.
            if (S_ISLNK(st.st_mode)) return false;
            if (!last && !S_ISDIR(st.st_mode)) return false;
        }
        path += "/" + name;
    }
    *hostPath = path;
    return true;
}

// Pointers still held by callers are invalid afterwards and must not be passed to FileClose.
void CloseOpenFiles() {
    for (auto& slot : openFiles)
        if (slot) {
            std::fclose(slot);
            slot = nullptr;
        }
}

int OpenFileCount() {
    return int(std::count_if(std::begin(openFiles), std::end(openFiles),
                             [](std::FILE* f) { return f != nullptr; }));
}

} // namespace platform

using platform::MapDosPath;

std::FILE* FileOpen(const char* dosPath, const char* mode) {
    if (!mode) return nullptr;
    // "r+" writes but does not create, so it fails on a missing file; "w" and "a" do both.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    const bool creates = std::strpbrk(mode, "wa") != nullptr;
    std::string path;
    if (!MapDosPath(dosPath, creates, &path)) return nullptr;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return nullptr;
        if (writes && platform::IsReadOnly(st)) return nullptr; // also when running as root
    }
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f) platform::Track(f);
    return f;
}

int FileClose(std::FILE* file) {
    if (!file) return EOF;
    // The slot is freed along with the stream, otherwise CloseOpenFiles would close it a second
    // time.
    for (auto& slot : platform::openFiles)
        if (slot == file) slot = nullptr;
    return std::fclose(file);
}

// Also true for a directory.
bool FileExists(const char* dosPath) {
    std::string path;
    return MapDosPath(dosPath, false, &path);
}

int FileRemove(const char* dosPath) {
    std::string path;
    struct stat st;
    if (!MapDosPath(dosPath, false, &path) || stat(path.c_str(), &st) != 0) return -1;
    // unlink goes by the permissions of the directory, not of the file, so it would remove a
    // read-only file.
    if (S_ISDIR(st.st_mode) || platform::IsReadOnly(st)) return -1;
    return unlink(path.c_str());
}

// Replaces an existing target in one step, so a file written beside its old version and renamed
// over it is never half there.
int FileRename(const char* oldDosPath, const char* newDosPath) {
    std::string from, to;
    // The target need not exist. If it does under another case, the mapping returns that spelling,
    // so the old file is replaced and no second one appears beside it.
    if (!MapDosPath(oldDosPath, false, &from) || !MapDosPath(newDosPath, true, &to)) return -1;
    struct stat st;
    if (stat(to.c_str(), &st) == 0 && platform::IsReadOnly(st)) return -1;
    return std::rename(from.c_str(), to.c_str());
}

int MakeDirectory(const char* dosPath) {
    std::string path;
    if (!MapDosPath(dosPath, true, &path)) return -1;
    return mkdir(path.c_str(), 0777);
}

int SetReadOnly(const char* dosPath, bool readOnly) {
    std::string path;
    struct stat st;
    if (!MapDosPath(dosPath, false, &path) || stat(path.c_str(), &st) != 0) return -1;
    mode_t mode = st.st_mode & 07777;
    // Clearing the attribute gives write permission back to the owner only: 0664 becomes 0444 and
    // then 0644.
    mode = readOnly ? (mode & ~0222) : (mode | 0200);
    return chmod(path.c_str(), mode);
}

int ListDirectory(const char* dosPattern, DirEntry* entries, int maxEntries) {
    if (!dosPattern || maxEntries <= 0) return 0;
    std::string pattern(dosPattern);
    size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string::npos) return 0;
    std::string dir;
    // The separator stays on the directory part, so "C:\*.*" still maps as "C:\", the root.
    if (!MapDosPath(pattern.substr(0, cut + 1).c_str(), false, &dir)) return 0;
    std::string wildcard = pattern.substr(cut + 1);
    // Under DOS "*.*" also covers names without a dot, which the matcher would otherwise demand.
    if (wildcard == "*.*" || wildcard.empty()) wildcard = "*";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (platform::WildcardMatch(wildcard.c_str(), e->d_name)) names.push_back(e->d_name);
    }
    closedir(d);
    // Directory order differs between file systems; a fixed order keeps runs reproducible.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    int count = 0;
    for (const std::string& name : names) {
        if (count >= maxEntries) break;
        struct stat st;
        // Skipped entries do not use up a place in the array, as count rises only below.
        if (lstat((dir + "/" + name).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        DirEntry& out = entries[count++];
        std::snprintf(out.name, sizeof out.name, "%s", name.c_str());
        out.size = uint32_t(st.st_size);
        out.modified = int32_t(st.st_mtime);
        out.directory = S_ISDIR(st.st_mode);
        out.readOnly = platform::IsReadOnly(st);
    }
    return count;
}

int FreeDiskKB() {
    if (sim::World* world = platform::AttachedWorld()) {
        // A negative override means none is set, and the real file system is asked.
        const int64_t kb = world->freeDiskKbOverride();
        if (kb >= 0) return int(std::min<int64_t>(kb, INT32_MAX));
    }
    struct statvfs vfs;
    if (statvfs(platform::CurrentOptions().root.c_str(), &vfs) != 0) return 0;
    // Scaled to KB before multiplying: blocks of 4096 bytes count 4 each, so 1000 free ones give
    // 4000. The result is capped below, as 2 TiB or more would not fit the int.
    const uint64_t kb = (uint64_t(vfs.f_frsize) >> 10) * uint64_t(vfs.f_bavail);
    return int(std::min<uint64_t>(kb, INT32_MAX));
}
