// Upload, deletion and reset commands: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandC1() {}
void CommandC2() {}
void CommandE1() {}
void CommandJ4() {}
void CommandT1() {}
void CommandT3() {}
void CommandT4() {}
void CommandT5() {}
