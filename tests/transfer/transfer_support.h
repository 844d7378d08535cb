// Running transfer commands: straight through the handlers (for the upload's buffer and file
// handling) or over the simulated host link (for what a host sees).
#pragma once

#include "core/state.h"
#include "hostlink/command_dispatch.h"
#include "hostlink/host_link.h"
#include "tests/hostlink/link_bench.h"
#include "tests/support/sim_instrument.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace transfer_test {

using test::Bytes;

// Letter, sub-command and parameters (built by hand: GCC warns about inserting nothing).
inline Bytes CommandData(char letter, char sub, const Bytes& parameters) {
    Bytes data(2 + parameters.size());
    data[0] = uint8_t(letter);
    data[1] = uint8_t(sub);
    for (size_t i = 0; i < parameters.size(); ++i)
        data[2 + i] = parameters[i];
    return data;
}

inline Bytes NameRequest(int selector, const std::string& name) {
    Bytes parameters{uint8_t(selector)};
    parameters.insert(parameters.end(), name.begin(), name.end());
    parameters.push_back(0);
    return parameters;
}

// Content that shows a block lost, doubled or out of place.
inline std::string Pattern(size_t n, unsigned salt = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 251 + salt) & 0xFF);
    return s;
}

// Runs a command's handler as HostPoll would after taking the command frame.
inline void RunCommand(char letter, char sub, const Bytes& parameters = {}) {
    HostLink.CommandBuffer[0] = uint8_t(letter);
    HostLink.CommandBuffer[1] = uint8_t(sub);
    for (size_t i = 0; i < parameters.size(); ++i)
        HostLink.CommandBuffer[2 + i] = parameters[i];
    HostLink.CommandLength = int32_t(2 + parameters.size());
    DispatchCommand(uint8_t(letter), uint8_t(sub));
}

inline void Block(const std::string& bytes) {
    Bytes p{uint8_t(bytes.size())};
    p.insert(p.end(), bytes.begin(), bytes.end());
    RunCommand('T', '1', p);
}

// C2, the content in T1 blocks, then C1 with `flag`; straight through the handlers.
inline void UploadDirect(int selector, const std::string& name, const std::string& content,
                         size_t block = 200, int flag = 1) {
    RunCommand('C', '2', NameRequest(selector, name));
    for (size_t at = 0; at < content.size(); at += block)
        Block(content.substr(at, block));
    RunCommand('C', '1', {uint8_t(flag)});
}

// A host on the simulated link that uploads and downloads whole files.
struct TransferBench : hostlink_test::LinkBench {
    explicit TransferBench(test::Cable cable = test::Cable::SixWire) : LinkBench(cable) {
        MakeDirectory("C:\\QRV\\QRVDATA");
    }

    void command(char letter, char sub, const Bytes& parameters, int replies = 0) {
        peer.frames.clear();
        peer.sendCommand(CommandData(letter, sub, parameters), replies);
        EXPECT_TRUE(serve());
    }
    void upload(int selector, const std::string& name, const std::string& content,
                size_t block = 200, int flag = 1) {
        command('C', '2', NameRequest(selector, name));
        for (size_t at = 0; at < content.size(); at += block) {
            const std::string part = content.substr(at, block);
            Bytes p{uint8_t(part.size())};
            p.insert(p.end(), part.begin(), part.end());
            peer.sendData(CommandData('T', '1', p));
            // Host and instrument go in step, as over the real cable.
            if (!serve()) {
                ADD_FAILURE() << "T1 block at " << at << " not taken";
                return;
            }
        }
        command('C', '1', {uint8_t(flag)});
    }
    // G4; the size it replies (-1 when no reply came).
    int32_t open(int selector, const std::string& name) {
        command('G', '4', NameRequest(selector, name), 1);
        if (peer.frames.size() != 1 || peer.frames[0].size() != 4) return -1;
        return hostlink_test::Int32At(peer.frames[0], 0);
    }
    std::string download(int selector, const std::string& name, int block = 251) {
        const int32_t size = open(selector, name);
        std::string got;
        while (size > 0 && got.size() < size_t(size)) {
            command('T', '2', {uint8_t(block)}, 1);
            if (peer.frames.size() != 1 || peer.frames[0].empty()) break;
            got.append(peer.frames[0].begin(), peer.frames[0].end());
        }
        command('G', '5', {});
        return got;
    }
};

} // namespace transfer_test
