// Absolute calibration start: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandK6() {}
