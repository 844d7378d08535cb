#include "hostlink/host_file_names.h"
#include <cstdio>
#include <cstring>

namespace {

const char* const SELECTOR_DIRECTORIES[] = {"C:\\QRV\\QRVDATA\\", "C:\\QRV\\", "C:\\"};
constexpr int32_t SELECTOR_COUNT = 3;

// A plain name stays inside its directory: no separators, no drive, not a parent.
bool PlainName(const char* name) {
    return name[0] != '\0' && std::strpbrk(name, "\\/:") == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

int32_t ClassifyHostFileName(const char* name) {
    if (!name) return HOST_NAME_INVALID;
    if (std::strncmp(name, "M:", 2) == 0)
        return name[2] != '\0' && std::strpbrk(name + 2, "\\/") == nullptr ? HOST_NAME_STORED
                                                                           : HOST_NAME_INVALID;
    return PlainName(name) ? HOST_NAME_PLAIN : HOST_NAME_INVALID;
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
