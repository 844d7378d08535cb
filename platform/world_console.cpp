/*
 * Adapts the screen and key queue to the interface the simulated world uses, through one static
 * object that callers must not delete.
 */
#include "platform/platform_setup.h"
#include "sim/world.h"

namespace platform {

namespace {
class WorldConsole : public sim::ConsoleAccess {
  public:
    std::vector<std::string> screenRows() override { return ScreenRowsUtf8(); }
    void pushKey(int key) override { PushKey(key); }
};
} // namespace

sim::ConsoleAccess* ConsoleForWorld() {
    static WorldConsole console;
    return &console;
}

} // namespace platform
