// A simulated installation with the data directories, a channel layout and helpers to read
// back what the writers and the storage left on the disk.
#pragma once

#include "core/main_loop.h"
#include "core/state.h"
#include "datafiles/data_files.h"
#include "datafiles/storage.h"
#include "host/data_file_reader.h"
#include "tests/support/reply_fields.h"
#include "tests/support/sim_instrument.h"
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace datafiles_test {

inline std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

using test::FloatAt;
using test::Int32At;

struct DataFileBench {
    test::SimInstrument qrv;

    explicit DataFileBench(int64_t freeKb = 2000000) {
        SetFreeDisk(freeKb);
        State.DiskLimitOnClose = 921000;
        State.DiskLimitPerSecond = 771000;
        State.RadiometerType = 3;
        CreateDataDirectories();
        Layout({23.84f, 22.24f}, {51.26f, 22.2405f, 58.0f});
        std::strcpy(DataFiles.CurrentFileName, "21031512");
    }

    void SetFreeDisk(int64_t kb) { qrv.world().scenario.put("disk.free_kb", kb); }

    // Receiver frequencies in receiver order; the data channel order is built as at start-up.
    static void Layout(std::initializer_list<float> rx1, std::initializer_list<float> rx2) {
        State.ChannelCountRx1 = int32_t(rx1.size());
        State.ChannelCountRx2 = int32_t(rx2.size());
        int n = 0, c = 0;
        for (float f : rx1)
            State.Receiver1Frequencies[c++] = f, State.SortedFrequencies[n++] = f;
        c = 0;
        for (float f : rx2)
            State.Receiver2Frequencies[c++] = f, State.SortedFrequencies[n++] = f;
        State.DistinctChannelCount = n;
        SortChannels();
    }

    std::string file(const std::string& relative) const { return qrv.readFile(relative); }
    bool exists(const std::string& relative) const { return qrv.exists(relative); }

    // The file list of a kind's main (or second) container, read independently of the writer.
    std::vector<qrvhost::FileListEntry> list(const std::string& kind, bool second = false) {
        const std::string m = second ? "_M" : "";
        return qrvhost::ParseFileList(Span(file("QRV/QRVDATA/" + kind + "/" + kind + m + ".FN")));
    }
    // The bytes of a stored file, taken from its container by its list entry.
    std::string stored(const std::string& kind, const qrvhost::FileListEntry& e,
                       bool second = false) {
        const std::string m = second ? "_M" : "";
        return file("QRV/QRVDATA/" + kind + "/" + kind + m + ".DAT")
            .substr(size_t(e.offset), size_t(e.size));
    }
    std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < DataFiles.NameCount; ++i)
            names.push_back(ListedName(i));
        return names;
    }
};

} // namespace datafiles_test
