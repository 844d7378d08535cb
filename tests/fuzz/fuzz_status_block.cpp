// Fuzzes the host library's decoder of the instrument's status block (B2): a block either
// decodes or is refused with DecodeError, and a decoded block can be shown both ways.
#include "host/link_error.h"
#include "host/status_block.h"
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    try {
        const qrvhost::StatusBlock block = qrvhost::DecodeStatusBlock(std::span(input, size));
        (void)qrvhost::StatusBlockToJson(block).dump();
        (void)qrvhost::FormatStatusBlock(block);
    } catch (const qrvhost::DecodeError&) {
    }
    return 0;
}
