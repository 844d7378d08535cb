// Numbers in the text that serial peripherals send.
#pragma once

// A plain decimal number at p: optional sign, digits, optional fraction; it stops at anything
// else. Only digits count, so that no text ("nan", "1e99", "0x1F") can make an odd value.
double ReadDecimalText(const char* p);
