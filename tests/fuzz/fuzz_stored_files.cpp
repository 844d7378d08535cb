// Fuzzes the reading and repair of a container and its file list. The first input byte splits
// the rest into the list (BRT.FN) and the container (BRT.DAT). The listing may name only bytes
// inside the container, and after the next store the list is sound: its count matches its
// entries, every entry lies inside the container and the new file is the last one. The host's
// readers of lists and data files take the same bytes without failing other than by refusing.
#include "core/state.h"
#include "datafiles/storage.h"
#include "host/data_file_reader.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include "tests/fuzz/fuzz_scratch_root.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const std::string& Root() {
    static const std::string root = fuzzsupport::ScratchRootPath("stored");
    return root;
}

void Attach() {
    static sim::World& world = []() -> sim::World& {
        sim::World& w = fuzzsupport::AttachScratchWorld(Root(), "QRV/QRVDATA/BRT");
        w.scenario.put("disk.free_kb", 2000000);
        return w;
    }();
    (void)world;
}

void Fail(const char* what) {
    std::fprintf(stderr, "stored files: %s\n", what);
    std::abort();
}

void Write(const std::string& path, const uint8_t* data, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    Attach();
    State.DiskLimitOnClose = 0;
    const size_t listBytes = std::min(size - 1, size_t(data[0]) * 4);
    const std::string dir = Root() + "/QRV/QRVDATA/BRT/";
    Write(dir + "BRT.FN", data + 1, listBytes);
    Write(dir + "BRT.DAT", data + 1 + listBytes, size - 1 - listBytes);
    const int64_t dataLength = int64_t(size - 1 - listBytes);

    ListDataDirectory();
    for (int32_t i = 0; i < DataFiles.NameCount; ++i) {
        const char* name = ListedName(i);
        char path[64];
        int32_t offset = 0, length = 0;
        if (!LocateStoredFile(name, path, sizeof path, &offset, &length)) Fail("listed, not found");
        if (offset < 0 || length < 0 || int64_t(offset) + length > dataLength)
            Fail("a listed file reaches outside its container");
        if (StoredFileSize(name) != length) Fail("size and location disagree");
    }
    try {
        qrvhost::ParseFileList({data + 1, listBytes});
    } catch (const qrvhost::DecodeError&) {
    }
    try {
        qrvhost::ParseDataFile({data + 1 + listBytes, size - 1 - listBytes});
    } catch (const qrvhost::DecodeError&) {
    }

    const uint8_t file[] = {1, 2, 3, 4, 5};
    if (StoreDataFile("Z.BRT", file, 5) != 1) Fail("the next store failed");
    const std::string list = Read(dir + "BRT.FN");
    std::error_code noContainer;
    const uintmax_t containerBytes = std::filesystem::file_size(dir + "BRT.DAT", noContainer);
    const int64_t stored = noContainer ? 0 : int64_t(containerBytes);
    std::vector<qrvhost::FileListEntry> entries;
    try {
        entries =
            qrvhost::ParseFileList({reinterpret_cast<const uint8_t*>(list.data()), list.size()});
    } catch (const qrvhost::DecodeError&) {
        Fail("the store left a list that does not read");
    }
    if (entries.empty() || entries.back().name != "Z.BRT" || entries.back().size != 5 ||
        entries.back().offset != dataLength)
        Fail("the new entry is not the last one");
    for (const auto& e : entries)
        if (e.offset < 0 || e.size < 0 || int64_t(e.offset) + e.size > stored)
            Fail("an entry reaches outside the container");
    return 0;
}
