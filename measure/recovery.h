// Recovery and logging flag files.
#pragma once

#include <cstdint>

int32_t CheckRecovery();
int32_t LoggingFlagPresent();
