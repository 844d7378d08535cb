// Data listing commands: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandE3() {}
void CommandG1() {}
void CommandT7() {}
