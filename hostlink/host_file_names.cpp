#include "hostlink/host_file_names.h"
#include <cstdio>
#include <cstring>

namespace {

const char* const SELECTOR_DIRECTORIES[] = {"C:\\QRV\\QRVDATA\\", "C:\\QRV\\", "C:\\"};
constexpr int32_t SELECTOR_COUNT = 3;
constexpr int32_t BASE_LENGTH = 8;
constexpr int32_t EXTENSION_LENGTH = 3;
constexpr int32_t STORED_NAME_LENGTH = BASE_LENGTH + 1 + EXTENSION_LENGTH;

bool NameCharacter(unsigned char c) {
    return c > 0x20 && c < 0x7F && std::strchr("\\/:*?\"<>|", c) == nullptr;
}

// BASE[.EXT] with a base of 1 to 8 and an extension of 1 to 3 characters.
bool PlainName(const char* name) {
    int32_t base = 0, extension = 0, dots = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == '.') {
            if (++dots > 1) return false;
        } else if (!NameCharacter(static_cast<unsigned char>(*p))) {
            return false;
        } else if (dots == 0) {
            ++base;
        } else {
            ++extension;
        }
    }
    return base >= 1 && base <= BASE_LENGTH && extension <= EXTENSION_LENGTH &&
           (dots == 0 || extension >= 1);
}

// A stored file's name as the file lists hold it; ':' may be part of it (some naming modes put
// the time's separators into the base name). It is only ever looked up, never opened as a path.
bool StoredName(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || length > size_t(STORED_NAME_LENGTH)) return false;
    if (std::strstr(name, "..") != nullptr) return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != ':' && !NameCharacter(c)) return false;
    }
    return true;
}

} // namespace

int32_t ClassifyHostFileName(const char* name) {
    if (!name) return HOST_NAME_REFUSED;
    if (name[0] == 'M' && name[1] == ':')
        return StoredName(name + 2) ? HOST_NAME_STORED : HOST_NAME_REFUSED;
    return PlainName(name) ? HOST_NAME_PLAIN : HOST_NAME_REFUSED;
}

const char* SelectorDirectory(int32_t selector) {
    return selector >= 0 && selector < SELECTOR_COUNT ? SELECTOR_DIRECTORIES[selector] : nullptr;
}

int32_t BuildHostFilePath(int32_t selector, const char* name, char* path, int32_t size) {
    if (size <= 0) return 0;
    path[0] = '\0';
    const char* directory = SelectorDirectory(selector);
    if (!directory || ClassifyHostFileName(name) != HOST_NAME_PLAIN) return 0;
    const int n = std::snprintf(path, size_t(size), "%s%s", directory, name);
    if (n < 0 || n >= size) {
        path[0] = '\0';
        return 0;
    }
    return 1;
}
