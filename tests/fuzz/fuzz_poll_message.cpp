// Fuzzes the host library's decoder of the instrument's poll replies (A2, A4). The first input
// byte sets the role and the channel counts the decoder is told (as the status block would);
// the rest is one reply, or several cut at 0xFE bytes so that a definition summary carries
// over into the next. Each reply decodes or is refused with DecodeError, and a decoded one can
// be shown every way.
#include "host/link_error.h"
#include "host/poll_message.h"
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1) return 0;
    qrvhost::PollContext context;
    context.role = input[0] & 1 ? qrvhost::InstrumentRole::Slave : qrvhost::InstrumentRole::Master;
    context.receiver1Channels = (input[0] >> 1) & 7;
    context.receiver2Channels = (input[0] >> 4) & 7;
    context.dataChannels = context.receiver1Channels + context.receiver2Channels;
    for (int c = 0; c < context.dataChannels; ++c)
        context.dataChannelFrequencies.push_back(20.0 + c);
    context.irrCount = input[0] >> 7;
    size_t start = 1;
    for (size_t at = 1; at <= size; ++at) {
        if (at < size && input[at] != 0xFE) continue;
        try {
            const qrvhost::PollMessage m =
                qrvhost::DecodePollMessage(std::span(input + start, at - start), context);
            (void)qrvhost::PollMessageToJson(m).dump();
            (void)qrvhost::FormatPollMessage(m);
            (void)qrvhost::FormatBrightnessLine(m);
        } catch (const qrvhost::DecodeError&) {
        }
        start = at + 1;
    }
    return 0;
}
