// Maintenance commands (free disk space, end of transfer): handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandE5() {}
void CommandEB() {}
