// GPS commands: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandC9() {}
void CommandCA() {}
