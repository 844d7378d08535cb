// Flag files whose presence is the setting.
#pragma once

// Creates (truncating) the flag file with its content "ACTIVE\r\n"; failures are not reported.
void CreateFlagFile(const char* dosPath);
// Whether the flag file can be opened for reading.
int FlagFilePresent(const char* dosPath);
