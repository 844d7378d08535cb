// The platform operations the control program is written against: byte-wide port I/O, delays,
// the text console, the local keyboard, files on drive C: and its free space. Two backends
// implement them (platform/): the simulated instrument and the instrument's own computer.
#pragma once

#include <cstdint>
#include <cstdio>

// I/O ports.
void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// Timing. CalibrateDelay runs once before any delay is used.
void CalibrateDelay();
void DelayMs(int n);
void DelayServicingHost(int n);
// The computer's own time of day in hundredths of a second since midnight (0..8639999); it
// times the angle estimates of moving mirrors.
int32_t TimeOfDayHundredths();

// Free space of drive C: in KB.
int FreeDiskKB();

// Console: 80 x 25 text screen, 1-based (column, row).
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int COLOR_WHITE = 15;
constexpr int COLOR_LIGHT_GREEN = 10;
constexpr int COLOR_LIGHT_RED = 12;
constexpr int COLOR_LIGHT_BLUE = 9;

void ClearScreen();
void SetTextColor(int colour);
void SetTextBackground(int colour);
void GotoXY(int column, int row);
void PutText(const char* text);

// Local keyboard.
bool KeyPressed();
int ReadKey();

// Files. Paths are absolute DOS paths on drive C: ("C:\QRV\QRV.CFG"). Lookup of existing names
// is case-insensitive; no path reaches outside the installation's root. Failures are reported
// as the C library does: a null handle, a short count, a non-zero result.
std::FILE* FileOpen(const char* dosPath, const char* mode);
int FileClose(std::FILE* file);
bool FileExists(const char* dosPath);
int FileRemove(const char* dosPath);
int FileRename(const char* oldDosPath, const char* newDosPath);
int MakeDirectory(const char* dosPath);
int SetReadOnly(const char* dosPath, bool readOnly);

struct DirEntry {
    char name[64];    // the name as stored
    uint32_t size;    // bytes
    int32_t modified; // seconds since 1970 (host file time)
    bool directory;
    bool readOnly;
};
// Lists the entries of a directory that match a DOS wildcard pattern in its last component
// ("C:\QRV\QRVDATA\*.BRT"); returns how many were stored, at most maxEntries.
int ListDirectory(const char* dosPattern, DirEntry* entries, int maxEntries);

// Program replacement. The instrument runs PROGRAM_PATH when that file is a program signed with
// the installation's verification key (PROGRAM_KEY_PATH), otherwise its built-in program.
constexpr const char* PROGRAM_PATH = "C:\\QRV\\QRV.EXE";
constexpr const char* PREVIOUS_PROGRAM_PATH = "C:\\QRV\\QRV.OLD";
constexpr const char* PROGRAM_KEY_PATH = "C:\\QRV\\QRV.KEY";
// 1 when the file carries a valid signature by the installation's key; otherwise 0 with a short
// reason (for the console) in `reason`.
int VerifyProgramFile(const char* dosPath, char* reason, int reasonSize);
// Which program this start runs and, when an uploaded one was passed over, why; "" when the
// built-in program runs and no uploaded program is installed.
const char* ProgramStartNote();
