// Definitions uploaded through the host link: the host library builds the J7 messages, a
// scripted host plays them into the simulated COM1, and the instrument's host poll takes them.
#pragma once

#include "host/frame_codec.h"
#include "host/lib/mdf_builder.h"
#include "tests/hostlink/link_bench.h"
#include "tests/measure/mdf_test_support.h"
#include <filesystem>

namespace mdftest {

using hostlink_test::LinkBench;

// The frames of the messages as the host sends them; segmented messages become their
// segments.
inline std::vector<test::Bytes> HostFrames(const std::vector<qrvhost::LinkMessage>& messages) {
    std::vector<test::Bytes> frames;
    for (const qrvhost::LinkMessage& m : messages) {
        if (m.kind == qrvhost::LinkMessage::Kind::Frame) {
            frames.push_back(m.data);
        } else {
            for (const qrvhost::Bytes& segment : qrvhost::SplitIntoSegments(m.data))
                frames.push_back(segment);
        }
    }
    return frames;
}

struct UploadBench : LinkBench {
    UploadBench() : LinkBench(test::Cable::SixWire) {
        std::filesystem::create_directories(qrv.root() + "/QRV/QRVDATA");
    }
    void send(const std::vector<test::Bytes>& frames) {
        for (const test::Bytes& frame : frames)
            peer.sendData(frame);
    }
    std::string file(const std::string& relative) const { return qrv.readFile(relative); }
};

inline qrvhost::MdfBatchDescription SampleBatch(std::initializer_list<const char*> jsons,
                                                const std::string& name) {
    qrvhost::MdfBatchDescription batch;
    batch.BatchFileName = name;
    for (const char* json : jsons)
        batch.Definitions.push_back(ParseDefinition(json));
    return batch;
}

} // namespace mdftest
