// Names the host sends for transfers and listings: a plain file name inside the directory of a
// selector, or an "M:" name of a stored data file. Every command that takes a name from the
// host checks it here.
#pragma once

#include <cstdint>

constexpr int32_t HOST_NAME_INVALID = 0;
constexpr int32_t HOST_NAME_PLAIN = 1;
constexpr int32_t HOST_NAME_STORED = 2; // "M:" and the name of a stored data file

// What kind of name the host sent.
int32_t ClassifyHostFileName(const char* name);
// The directory of a selector (0 data, 1 installation, 2 root), or nullptr for any other.
const char* SelectorDirectory(int32_t selector);
// Writes the selector's directory and a plain name into path; 0 when the selector is unknown,
// the name is not plain or the path does not fit.
int32_t BuildHostFilePath(int32_t selector, const char* name, char* path, int32_t size);
