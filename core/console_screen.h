// The status screen's fixed fields: the mode line, the hierarchy, the housekeeping block.
#pragma once

// Writes formatted text at (column, row) in a colour and switches back to white.
void ShowText(int column, int row, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

void ShowOperatingMode();
void ShowHierarchy();
void WriteHousekeepingLabels();
void RefreshHousekeeping();
void ShowWindValues();
