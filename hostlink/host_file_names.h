// Names of files that arrive from the host. The host names a file either by a plain 8.3 name in
// the directory of a selector (0 data directory, 1 installation directory, 2 root) or by an "M:"
// name of a stored data file, taken as the last listing gave it. Every transfer and listing
// command checks a host-supplied name and selector here before it touches a file.
#pragma once

#include <cstdint>

constexpr int32_t HOST_NAME_REFUSED = 0;
constexpr int32_t HOST_NAME_PLAIN = 1;  // an 8.3 name in the selector's directory
constexpr int32_t HOST_NAME_STORED = 2; // "M:" and the name of a stored data file

// What kind of name this is; HOST_NAME_REFUSED for anything that could name another directory
// or drive (separators, ':', "..", a drive letter), control characters, wildcards, an empty
// name or one longer than 8.3.
int32_t ClassifyHostFileName(const char* name);
// The directory of a selector ("C:\QRV\QRVDATA\", "C:\QRV\", "C:\"); null for any other value.
const char* SelectorDirectory(int32_t selector);
// Writes the selector's directory followed by a plain name to path (size bytes). 0, with path
// empty, when the selector is unknown, the name is not plain or the path does not fit.
int32_t BuildHostFilePath(int32_t selector, const char* name, char* path, int32_t size);
