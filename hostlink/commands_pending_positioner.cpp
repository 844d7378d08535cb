// Mirror and azimuth commands: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandFA() {}
void CommandG2() {}
void CommandG3() {}
void CommandH1() {}
void CommandH2() {}
void CommandH7() {}
void CommandHB() {}
void CommandHD() {}
void CommandHE() {}
void CommandHH() {}
