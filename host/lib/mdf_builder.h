// Measurement definition files as the instrument stores them, and the frames of the J7 upload
// that make the instrument write them.
#pragma once

#include "host/frame_codec.h"
#include "host/lib/mdf_description.h"
#include <string>
#include <vector>

namespace qrvhost {

// The bytes of the definition file "C:\QRV\MDF<n>" for this definition.
Bytes BuildMdfFile(const MdfDescription& definition);

// One message of an exchange: a single frame or a segmented message.
struct LinkMessage {
    enum class Kind { Frame, Segmented };
    Kind kind = Kind::Frame;
    Bytes data;
};

// The whole J7 upload of a batch, command frame first: the batch header, then for each
// definition its thirteen messages in the order the instrument reads them. Throws
// MdfDescriptionError when a part does not fit into its frame.
std::vector<LinkMessage> BuildJ7Upload(const MdfBatchDescription& batch);

// The batch file name the instrument records for this batch.
std::string InstrumentBatchFileName(const MdfBatchDescription& batch);

} // namespace qrvhost
