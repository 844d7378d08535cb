/*
 * Keeps the instrument's text screen as a grid of cells in memory and paints changes to an ANSI
 * terminal. Cursor, colour and text calls all work on one shared screen object, and PutText then
 * asks RenderConsole for a repaint. RenderConsole compares the grid with what the terminal already
 * shows and sends only the runs that differ. The reading functions use the grid itself, so they
 * also see text that has not been painted yet.
 */
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include <chrono>
#include <cstdio>
#include <string>

namespace platform {

namespace {

struct Screen {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    Cell shown[SCREEN_ROWS][SCREEN_COLUMNS]; // what the terminal displays
    // Counts PutText calls with non-empty text for each row, not characters.
    unsigned rowWrites[SCREEN_ROWS] = {};
    // Both are 1-based, as in GotoXY; the cell arrays are indexed with one less.
    int column = 1, row = 1;
    unsigned char colour = 7, background = 0;
    bool dirty = false;
    // While false, the shown array says nothing about the terminal, so the next repaint clears it
    // and sends every cell.
    bool terminalValid = false;
    std::chrono::steady_clock::time_point lastRender{};
};

Screen screen;

// Code page 437 as the instrument's console shows it, for the bytes above 0x7F the program
// writes (the degree sign of the configuration comments, block graphics).
const char* Utf8Of(unsigned char ch) {
    // Indexed by the byte less 0x80: 0xF8 gives entry 120, the degree sign.
    static const char* high[128] = {
        "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
        "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
        "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
        "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
        "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
        "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
        "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
        "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " "};
    // Each character has its own two-byte slot, so a pointer returned earlier stays valid after
    // calls for other characters.
    static char ascii[128][2];
    if (ch >= 0x80) return high[ch - 0x80];
    // Control characters become a blank, because sent raw they could move the terminal's cursor
    // and upset the layout.
    if (ch < 0x20 || ch == 0x7F) return " ";
    ascii[ch][0] = char(ch);
    ascii[ch][1] = '\0';
    return ascii[ch];
}

int AnsiColour(int dos) {
    static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7}; // DOS order -> ANSI order
    // Bit 3 marks the bright colours. Colour 4 gives 31 and colour 12 gives 91.
    return (dos & 8 ? 90 : 30) + map[dos & 7];
}

bool SameCell(const Cell& a, const Cell& b) {
    return a.ch == b.ch && a.colour == b.colour && a.background == b.background;
}

} // namespace

const Cell& ScreenCell(int column, int row) {
    static const Cell outside{};
    // Positions outside the grid yield one shared default cell, so callers get a valid reference
    // without a range check.
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > SCREEN_ROWS) return outside;
    return screen.cells[row - 1][column - 1];
}

// Returns the raw code page bytes, one for each column; the UTF-8 variant can need several bytes
// for one cell.
std::string ScreenRow(int row) {
    std::string text;
    for (int c = 1; c <= SCREEN_COLUMNS; ++c)
        text += ScreenCell(c, row).ch;
    return text;
}

std::vector<std::string> ScreenRowsUtf8() {
    std::vector<std::string> rows;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string text;
        for (int c = 1; c <= SCREEN_COLUMNS; ++c)
            text += Utf8Of(static_cast<unsigned char>(ScreenCell(c, r).ch));
        rows.push_back(text);
    }
    return rows;
}

std::string ScreenText() {
    std::string text;
    for (const std::string& row : ScreenRowsUtf8())
        text += row + "\n";
    return text;
}

unsigned RowWriteCount(int row) {
    return row >= 1 && row <= SCREEN_ROWS ? screen.rowWrites[row - 1] : 0;
}

void ResetConsole() {
    bool valid = screen.terminalValid;
    screen = Screen{};
    screen.terminalValid = valid;
    screen.dirty = true;
}

void RenderConsole(bool force) {
    // In other console modes the grid is still kept up to date, but nothing is sent.
    if (CurrentOptions().console != ConsoleMode::Ansi || !screen.dirty) return;
    const auto now = std::chrono::steady_clock::now();
    // Returns before dirty is cleared, so a postponed change is still painted by a later call.
    // Pass force when the picture must appear now.
    if (!force && now - screen.lastRender < std::chrono::milliseconds(40)) return;
    screen.lastRender = now;
    screen.dirty = false;
    std::string out;
    if (!screen.terminalValid) out += "\x1b[0m\x1b[2J";
    // No cell has the colour -1, so the first cell sent always sets its colours explicitly.
    int lastColour = -1, lastBackground = -1;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        int c = 0;
        while (c < SCREEN_COLUMNS) {
            if (screen.terminalValid && SameCell(screen.cells[r][c], screen.shown[r][c])) {
                ++c;
                continue;
            }
            // One cursor move serves a whole run of changed cells, since the terminal advances by
            // itself after each character.
            out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
            while (c < SCREEN_COLUMNS &&
                   !(screen.terminalValid && SameCell(screen.cells[r][c], screen.shown[r][c]))) {
                const Cell& cell = screen.cells[r][c];
                if (cell.colour != lastColour || cell.background != lastBackground) {
                    out += "\x1b[" + std::to_string(AnsiColour(cell.colour)) + ";" +
                           std::to_string(AnsiColour(cell.background & 7) + 10) + "m";
                    lastColour = cell.colour;
                    lastBackground = cell.background;
                }
                out += Utf8Of(static_cast<unsigned char>(cell.ch));
                screen.shown[r][c] = cell;
                ++c;
            }
        }
    }
    screen.terminalValid = true;
    // Resets the colours and parks the cursor at the start of the last row.
    out += "\x1b[0m\x1b[" + std::to_string(SCREEN_ROWS) + ";1H";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

} // namespace platform

using platform::screen;

void ClearScreen() {
    // Blanks take the current colours, so set these before clearing. The change is only marked
    // here; a later RenderConsole call paints it.
    for (auto& row : screen.cells)
        for (auto& cell : row)
            cell = platform::Cell{' ', screen.colour, screen.background};
    screen.column = screen.row = 1;
    screen.dirty = true;
}

void SetTextColor(int colour) {
    screen.colour = static_cast<unsigned char>(colour & 15);
}
void SetTextBackground(int colour) {
    // Keeps three bits, so backgrounds have no bright variants: 9 becomes 1.
    screen.background = static_cast<unsigned char>(colour & 7);
}

void GotoXY(int column, int row) {
    // A position outside the screen is ignored and the cursor stays put, which keeps the row index
    // in PutText within the grid.
    if (column < 1 || column > SCREEN_COLUMNS || row < 1 || row > SCREEN_ROWS) return;
    screen.column = column;
    screen.row = row;
}

// Text beyond column 80 is cut off, so that no field can spill into the next row.
void PutText(const char* text) {
    if (!text) return;
    if (*text) ++screen.rowWrites[screen.row - 1];
    for (const char* p = text; *p; ++p) {
        // After the last cell the column stands one past the edge, so further text is dropped
        // until GotoXY or ClearScreen moves the cursor.
        if (screen.column > SCREEN_COLUMNS) break;
        screen.cells[screen.row - 1][screen.column - 1] =
            platform::Cell{*p, screen.colour, screen.background};
        ++screen.column;
    }
    screen.dirty = true;
    platform::RenderConsole(false);
}
