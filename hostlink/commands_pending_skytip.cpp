// Sky tipping result: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandC5() {}
