// The host's side of the measurement definitions: uploading a batch (J7, then its names with
// F7 and its repetitions with J9) and reading the batch back (F8).
#pragma once

#include "host/instrument_client.h"
#include "host/lib/mdf_builder.h"
#include <string>
#include <vector>

namespace qrvhost {

// The F7 message: count, then each definition's name ("MDF<i>" when it has none).
Bytes BuildBatchNames(const MdfBatchDescription& batch);

// Sends the whole batch. Throws LinkError when the instrument stops taking frames.
void UploadMdfBatch(InstrumentClient& client, const MdfBatchDescription& batch);

struct BatchListing {
    std::vector<std::string> Names;
    std::string BatchFileName;
};

// F8's reply: count, the names, the batch file name, each NUL-terminated.
BatchListing DecodeBatchListing(std::span<const uint8_t> reply);

} // namespace qrvhost
