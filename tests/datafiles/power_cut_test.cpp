// Power cuts while data files are stored: a child process stores files of several kinds, with
// second containers and rotations, and is killed at a seeded moment. Afterwards every list
// names only bytes inside its container, every listed file decodes, and the next store goes on
// and leaves sound lists.
#include "acq/integration.h"
#include "datafiles/file_list.h"
#include "platform/platform_setup.h"
#include "sim/world.h"
#include "tests/datafiles/data_file_bench.h"
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace datafiles_test;

// Stores files without end: BRT and HKD files of a few kilobytes, spilled LV0 files, now and
// then with the disk short enough for second containers, and rotations.
[[noreturn]] void StoreForever(int readyPipe, unsigned seed) {
    std::mt19937 random(seed);
    DataFiles.HkdMask = 0x3F;
    bool ready = false;
    for (int i = 0;; ++i) {
        std::snprintf(DataFiles.CurrentFileName, sizeof DataFiles.CurrentFileName, "F%07d", i);
        const int64_t free = random() % 4 == 0 ? 800000 : random() % 8 == 0 ? 700000 : 2000000;
        platform::AttachedWorld()->scenario.put("disk.free_kb", free);
        BeginDataFile(DATA_KIND_BRT);
        BeginDataFile(DATA_KIND_HKD);
        const bool lv0 = i % 3 == 0;
        if (lv0) BeginDataFile(DATA_KIND_LV0);
        const int records = 20 + int(random() % 200);
        for (int r = 0; r < records; ++r) {
            float values[MAX_CHANNELS + 1];
            for (float& v : values)
                v = float(random() % 30000) / 100.0f;
            AppendBrtRecord(values, r, r & 1);
            AppendHkdRecord(r);
        }
        if (lv0) {
            for (int r = 0; r < 360; ++r) {
                Integration.Level0Time = r;
                AppendLv0Record();
            }
        }
        StoreOpenDataFiles();
        RotateContainers();
        if (!ready) {
            ready = true;
            const char byte = 1;
            if (write(readyPipe, &byte, 1) != 1) _exit(3);
        }
    }
}

// The sound entries of a list, checked against its container: inside it and decodable.
size_t CheckList(DataFileBench& bench, int32_t kind, bool second) {
    char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
    ContainerPaths(kind, second, dataPath, listPath);
    const std::string k = DataKindExtension(kind);
    const std::string data =
        bench.file("QRV/QRVDATA/" + k + "/" + k + (second ? "_M" : "") + ".DAT");
    FileListReader reader;
    size_t n = 0;
    if (!OpenFileList(listPath, StoredLength(dataPath), &reader)) return 0;
    FileListEntry e;
    while (NextFileListEntry(&reader, &e)) {
        EXPECT_LE(int64_t(e.Offset) + e.Size, int64_t(data.size())) << e.Name;
        EXPECT_NO_THROW(qrvhost::ParseDataFile(Span(data.substr(size_t(e.Offset), size_t(e.Size)))))
            << listPath << " " << e.Name;
        ++n;
    }
    CloseFileList(&reader);
    return n;
}

TEST(PowerCut, ListsStaySoundAndStoringGoesOnAfterEachCut) {
    DataFileBench bench;
    std::mt19937 random(20261218);
    const int32_t kinds[] = {DATA_KIND_BRT, DATA_KIND_HKD, DATA_KIND_LV0};
    int storedBefore = 0;
    int tornLists = 0, tornTails = 0;
    for (int cut = 0; cut < 60; ++cut) {
        SCOPED_TRACE(cut);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const unsigned seed = unsigned(random());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) StoreForever(ready[1], seed);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        // The cut lands somewhere within the next few stores.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);

        for (int32_t kind : kinds) {
            for (bool second : {false, true}) {
                CheckList(bench, kind, second);
                const std::string k = DataKindExtension(kind);
                const std::string m = second ? "_M" : "";
                const std::string data = bench.file("QRV/QRVDATA/" + k + "/" + k + m + ".DAT");
                try {
                    const auto strict = bench.list(k, second);
                    const int64_t end =
                        strict.empty() ? 0 : int64_t(strict.back().offset) + strict.back().size;
                    if (end != int64_t(data.size())) ++tornTails;
                } catch (const qrvhost::DecodeError&) {
                    if (bench.exists("QRV/QRVDATA/" + k + "/" + k + m + ".FN")) ++tornLists;
                }
            }
        }
        ListDataDirectory();
        for (const std::string& name : bench.listing()) {
            if (name.rfind("M:", 0) != 0) continue;
            char path[64];
            int32_t offset = 0, size = 0;
            ASSERT_EQ(LocateStoredFile(name.c_str(), path, sizeof path, &offset, &size), 1) << name;
        }

        // The next period stores into both containers, and every list is sound again.
        bench.SetFreeDisk(800000);
        std::snprintf(DataFiles.CurrentFileName, sizeof DataFiles.CurrentFileName, "N%07d", cut);
        for (int32_t kind : kinds)
            BeginDataFile(kind);
        float values[MAX_CHANNELS + 1] = {};
        ASSERT_EQ(AppendBrtRecord(values, 1, 0), 1);
        StoreOpenDataFiles();
        for (int32_t kind : kinds) {
            const std::string k = DataKindExtension(kind);
            for (bool second : {false, true}) {
                const auto list = bench.list(k, second); // strict: count and entries agree
                ASSERT_FALSE(list.empty());
                EXPECT_EQ(list.back().name, "N" + std::string(7 - std::to_string(cut).size(), '0') +
                                                std::to_string(cut) + "." + k);
                EXPECT_EQ(CheckList(bench, kind, second), list.size());
            }
        }
        storedBefore += int(bench.list("BRT").size());
        bench.SetFreeDisk(2000000);
    }
    EXPECT_GT(storedBefore, 60);
    // How often a cut tore a list or left data its list does not name (shown in the XML report).
    RecordProperty("torn_lists", tornLists);
    RecordProperty("data_past_list", tornTails);
}

} // namespace
