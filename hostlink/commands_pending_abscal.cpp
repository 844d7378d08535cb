// Absolute calibration start: handler not built yet; it takes the command and does nothing.
#include "hostlink/command_handlers.h"

void CommandK6() {}
