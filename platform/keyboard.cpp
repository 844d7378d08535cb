/*
 * Collects key codes from the terminal and from PushKey in one queue, which ReadKey empties in
 * order of arrival. StartConsole saves the terminal settings before it switches to raw input, and
 * StopConsole must run afterwards to put them back.
 */
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include <chrono>
#include <deque>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::deque<int> keys;
bool terminalRaw = false;
termios savedTerminal{};
std::chrono::steady_clock::time_point lastTerminalPoll{};

// Reads what the terminal has, at most every 2 ms of wall time.
void PollTerminal() {
    if (!terminalRaw) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTerminalPoll < std::chrono::milliseconds(2)) return;
    lastTerminalPoll = now;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        unsigned char ch;
        // At end of input poll keeps reporting data while read returns 0, so leaving the loop here
        // prevents an endless spin.
        if (::read(STDIN_FILENO, &ch, 1) != 1) break;
        keys.push_back(ch);
    }
}

} // namespace

void PushKey(int key) {
    keys.push_back(key);
}
void ClearKeys() {
    keys.clear();
}

void StartConsole() {
    // A second start while raw would save the raw settings as the ones to restore.
    if (CurrentOptions().console != ConsoleMode::Ansi || !isatty(STDIN_FILENO) || terminalRaw)
        return;
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    termios raw = savedTerminal;
    // Signal keys stay enabled, so Ctrl+C still raises SIGINT.
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) terminalRaw = true;
    std::fputs("\x1b[?25l", stdout); // hide the cursor
}

void StopConsole() {
    RenderConsole(true);
    if (CurrentOptions().console == ConsoleMode::Ansi) {
        std::fputs("\x1b[0m\x1b[?25h\n", stdout);
        std::fflush(stdout);
    }
    if (terminalRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalRaw = false;
}

} // namespace platform

bool KeyPressed() {
    platform::PollTerminal();
    return !platform::keys.empty();
}

int ReadKey() {
    while (!KeyPressed()) {
        // In the simulation, time moves only through delays. Waiting with DelayMs lets the world
        // run on and lets a reset or termination break the wait.
        if (platform::AttachedWorld())
            DelayMs(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int key = platform::keys.front();
    platform::keys.pop_front();
    return key;
}
