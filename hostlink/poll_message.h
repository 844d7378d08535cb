// The host's data poll (A2 incremental, A4 full): activity, positions, housekeeping and every
// data block measured since the last poll, as one message.
#pragma once

#include <cstdint>

// Writes the poll message into out and returns its length; clears what it reports.
int32_t PutPollMessage(uint8_t* out, int full);

// Parts of the message.
void PutDefinitionSummary(uint8_t* out, int32_t* position);
void PutDataBlocks(uint8_t* out, int32_t* position, uint16_t mask, bool master);
