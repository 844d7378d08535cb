// Names of data files: the base name of a file period and the batch index suffix.
#include "datafiles/storage.h"
#include "devices/rtc.h"
#include <cstdio>
#include <cstring>

namespace {

// Field order of each naming mode (H hour, D day, M month, Y year) and its separator.
struct NamingMode {
    const char* fields;
    char separator;
};
constexpr NamingMode NAMING_MODES[] = {
    {"HDM", '_'}, {"HDM", '-'}, {"HDM", ':'}, {"HMD", '_'}, {"HMD", '-'},
    {"HMD", ':'}, {"MDH", '_'}, {"MDH", '-'}, {"MDH", ':'}, {"YMDH", 0},
    {"YHDM", 0},  {"YHMD", 0},  {"HDMY", 0},  {"HMDY", 0},
};
constexpr int32_t NAMING_MODE_COUNT = int32_t(sizeof NAMING_MODES / sizeof NAMING_MODES[0]);

} // namespace

void MakeBaseName(InstrumentTime start, int32_t mode, char* baseName) {
    int year, month, day, hour, minute, second;
    SecondsToDate(start, &year, &month, &day, &hour, &minute, &second);
    // An unknown mode names the file as mode 0 does.
    const NamingMode& m = NAMING_MODES[mode >= 0 && mode < NAMING_MODE_COUNT ? mode : 0];
    int32_t n = 0;
    for (const char* f = m.fields; *f; ++f) {
        int value = *f == 'H' ? hour : *f == 'D' ? day : *f == 'M' ? month : year - 2000;
        if (value < 0) value = 0;
        value %= 100;
        if (n > 0 && m.separator) baseName[n++] = m.separator;
        baseName[n++] = char('0' + value / 10);
        baseName[n++] = char('0' + value % 10);
    }
    baseName[n] = '\0';
}

void CompleteFileName(const char* name, int32_t index, char* completed, int32_t size) {
    if (size <= 0) return;
    if (index == 0) {
        std::snprintf(completed, size_t(size), "%s", name);
        return;
    }
    char suffix[16];
    const int32_t suffixLength = std::snprintf(suffix, sizeof suffix, "_%d", index);
    const int32_t length = int32_t(std::strlen(name));
    const char* dot = std::strchr(name, '.');
    const char* extension = dot ? dot : name + length;
    // Long names are cut to keep the 8-character stem; short ones only lose the extension.
    int32_t keep = length + suffixLength >= 13 ? 8 - suffixLength : length - 4;
    if (keep < 0) keep = 0;
    if (keep > int32_t(extension - name)) keep = int32_t(extension - name);
    std::snprintf(completed, size_t(size), "%.*s%s%s", keep, name, suffix, extension);
}
