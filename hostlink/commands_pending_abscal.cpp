// Absolute calibration start and the operator's message ring: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandK6() {}
void CommandI8() {}
void CommandI9() {}
void CommandIA() {}
void CommandL1() {}
