// Sun scan commands: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandO2() {}
void CommandO3() {}
void CommandO4() {}
void CommandO6() {}
