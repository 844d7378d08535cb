// Measurement control, status and data poll: handlers not built yet; they take the command and do nothing.
#include "hostlink/command_handlers.h"

void CommandA2() {}
void CommandA4() {}
void CommandE4() {}
void CommandF4() {}
void CommandF5() {}
void CommandF6() {}
void CommandF9() {}
void CommandK1() {}
void CommandK2() {}
void CommandK3() {}
void CommandO1() {}
void CommandO5() {}
void CommandV3() {}
