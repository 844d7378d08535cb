// Containers and file lists: the first store, appends, the second container while the disk
// fills, the rotation, the listings and the services the host transfers go through.
#include "measure/measurement_definition.h"
#include "tests/datafiles/data_file_bench.h"

namespace {

using namespace datafiles_test;

// Bytes that step by 13 and wrap around repeat only after 256 bytes, and different seeds differ at
// every position. A file read from a wrong offset or mixed up with another therefore does not
// match.
std::string Content(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(seed + char(i * 13));
    return s;
}

// Only the name decides which container the bytes go to, through its extension. The result is 1
// when stored and 0 when refused.
int32_t Store(const char* name, const std::string& bytes) {
    return StoreDataFile(name, reinterpret_cast<const uint8_t*>(bytes.data()),
                         int32_t(bytes.size()));
}

TEST(Storage, TheFirstFileCreatesContainerAndListWithOneEntryAtOffsetZero) {
    DataFileBench bench;
    const std::string a = Content(77, 'a');
    ASSERT_EQ(Store("21031500.BRT", a), 1);
    // The container has no header of its own: with one file it is that file byte for byte.
    EXPECT_EQ(bench.file("QRV/QRVDATA/BRT/BRT.DAT"), a);
    const auto list = bench.list("BRT");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "21031500.BRT");
    EXPECT_EQ(list[0].offset, 0);
    EXPECT_EQ(list[0].size, 77);
    // The second container is not begun while the disk has room.
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/BRT/BRT_M.FN"));
}

TEST(Storage, TwoHousekeepingFilesGiveA54ByteListWithTheSecondAtOffset100) {
    DataFileBench bench;
    ASSERT_EQ(Store("21031500.HKD", Content(100, 'x')), 1);
    ASSERT_EQ(Store("21031501.HKD", Content(250, 'y')), 1);
    // A 4 byte count, then for each entry a 4 byte name length, 12 characters with a closing zero,
    // offset and size: 4 + 2 * (4 + 13 + 4 + 4) = 54.
    EXPECT_EQ(bench.file("QRV/QRVDATA/HKD/HKD.FN").size(), 54u);
    const auto list = bench.list("HKD");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "21031501.HKD");
    EXPECT_EQ(list[1].offset, 100);
    EXPECT_EQ(list[1].size, 250);
    EXPECT_EQ(bench.stored("HKD", list[1]), Content(250, 'y'));
}

TEST(Storage, BelowTheCloseLimitEachFileGoesIntoBothContainersAlike) {
    DataFileBench bench;
    ASSERT_EQ(Store("A.MET", Content(40, 'a')), 1);
    // The limit is crossed between the two stores, so A is in the main container only and B in
    // both.
    bench.SetFreeDisk(900000); // below 921000
    ASSERT_EQ(Store("B.MET", Content(60, 'b')), 1);
    const auto main = bench.list("MET"), second = bench.list("MET", true);
    ASSERT_EQ(main.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].name, "B.MET");
    // Each container counts its own offsets: B lies at 40 in the main one behind A, but at 0 in
    // the second.
    EXPECT_EQ(second[0].offset, 0);
    EXPECT_EQ(bench.stored("MET", second[0], true), bench.stored("MET", main[1]));
}

TEST(Storage, ARotationKeepsOnlyTheFilesSinceTheSecondContainerBeganAndHappensOnce) {
    DataFileBench bench;
    ASSERT_EQ(Store("OLD.BRT", Content(30, 'o')), 1);
    ASSERT_EQ(Store("OLD.HKD", Content(30, 'p')), 1);
    // From here on the second container is written too, but only for BRT; HKD gets none because no
    // HKD file follows.
    bench.SetFreeDisk(800000);
    ASSERT_EQ(Store("NEW.BRT", Content(31, 'n')), 1);
    RotateContainers(); // above the per-second limit: nothing happens
    ListDataDirectory();
    EXPECT_EQ(bench.listing().size(), 3u);

    bench.SetFreeDisk(700000);
    RotateContainers();
    // The rotation also refreshes the free space kept in State.
    EXPECT_EQ(State.FreeDiskSpace, 700000);
    ListDataDirectory();
    EXPECT_EQ(bench.listing(), std::vector<std::string>{"M:NEW.BRT"});
    EXPECT_EQ(bench.stored("BRT", bench.list("BRT").at(0)), Content(31, 'n'));
    // Without a second container nothing replaces the main one, so the kind loses all its files.
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/HKD/HKD.DAT"));
    // The second container has become the main one and no longer exists under its own name.
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/BRT/BRT_M.FN"));
    // A disk that stays full does not take the survivors the next second.
    RotateContainers();
    ListDataDirectory();
    EXPECT_EQ(bench.listing(), std::vector<std::string>{"M:NEW.BRT"});
}

TEST(Listing, PlainFilesOfTheDataDirectoryComeFirstThenStoredFilesByKind) {
    DataFileBench bench;
    bench.qrv.writeFile("QRV/QRVDATA/LV0.TMP", "spill");
    bench.qrv.writeFile("QRV/QRVDATA/.hidden", "x");
    // Stored in an order different from the listing's, with two BRT files apart from each other,
    // so that the grouping by kind becomes visible.
    for (const char* name : {"1.LV0", "2.BRT", "3.BLB", "4.IRT", "5.MET", "6.HKD", "7.BRT"})
        ASSERT_EQ(Store(name, Content(10, name[0])), 1);
    ListDataDirectory();
    EXPECT_EQ(DataFiles.DirectorySelector, 0);
    // Stored files carry the prefix M: and come in a fixed order of kinds; within a kind they keep
    // the order of storing. The hidden file is left out.
    EXPECT_EQ(bench.listing(),
              (std::vector<std::string>{"LV0.TMP", "M:6.HKD", "M:5.MET", "M:4.IRT", "M:3.BLB",
                                        "M:2.BRT", "M:7.BRT", "M:1.LV0"}));
    EXPECT_EQ(StoredFileSize("LV0.TMP"), 5);
    EXPECT_EQ(StoredFileSize("M:7.BRT"), 10);

    ListInstallDirectory();
    EXPECT_EQ(DataFiles.DirectorySelector, 1);
    EXPECT_EQ(bench.listing(), std::vector<std::string>{}); // only QRVDATA, a directory
}

TEST(Listing, AnEmptyOrMissingDataDirectoryListsNothing) {
    DataFileBench bench;
    ListDataDirectory();
    EXPECT_TRUE(bench.listing().empty());
    test::RemoveTree(bench.qrv.root() + "/QRV/QRVDATA");
    ListDataDirectory();
    EXPECT_TRUE(bench.listing().empty());
    // Indexes outside the listing give a null pointer, which callers have to expect.
    EXPECT_EQ(ListedName(0), nullptr);
    EXPECT_EQ(ListedName(-1), nullptr);
}

TEST(Listing, SizesAndLocationsOfStoredNamesAndOfNamesThatAreNotThere) {
    DataFileBench bench;
    ASSERT_EQ(Store("A.IRT", Content(20, 'a')), 1);
    ASSERT_EQ(Store("B.IRT", Content(33, 'b')), 1);
    char path[64];
    int32_t offset = -1, size = -1;
    ASSERT_EQ(LocateStoredFile("M:B.IRT", path, sizeof path, &offset, &size), 1);
    EXPECT_STREQ(path, "C:\\QRV\\QRVDATA\\IRT\\IRT.DAT");
    // B starts where the 20 bytes of A end.
    EXPECT_EQ(offset, 20);
    EXPECT_EQ(size, 33);
    // Names that must not be found: one not stored, an unknown kind, no extension, nothing after
    // the prefix, a doubled extension, a stored name without its prefix, and two path-like names.
    for (const char* name :
         {"M:C.IRT", "M:B.XYZ", "M:B", "M:", "M:B.IRT.IRT", "B.IRT", "..", "A\\B"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StoredFileSize(name), 0);
        EXPECT_EQ(LocateStoredFile(name, path, sizeof path, &offset, &size), 0);
    }
}

TEST(Listing, DeleteListedFilesRemovesPlainFilesAndSkipsStoredOnes) {
    DataFileBench bench;
    bench.qrv.writeFile("QRV/QRVDATA/A.TXT", "a");
    bench.qrv.writeFile("QRV/QRVDATA/B.TXT", "b");
    ASSERT_EQ(Store("S.MET", Content(10, 's')), 1);
    ListDataDirectory();
    ASSERT_EQ(bench.listing(), (std::vector<std::string>{"A.TXT", "B.TXT", "M:S.MET"}));
    // A plain file, a stored one, an index past the end and a negative one: only the first may
    // have an effect.
    const int32_t chosen[] = {0, 2, 7, -1};
    DeleteListedFiles(chosen, 4);
    EXPECT_FALSE(bench.exists("QRV/QRVDATA/A.TXT"));
    EXPECT_TRUE(bench.exists("QRV/QRVDATA/B.TXT"));
    EXPECT_EQ(bench.list("MET").size(), 1u);
}

TEST(Storage, DeleteAllDataRemovesMainAndSecondContainersOfEveryKind) {
    // The disk is below the close limit from the start, so every store fills both containers and
    // there are second ones to delete.
    DataFileBench bench(800000);
    for (const char* name : {"1.LV0", "2.BRT", "3.BLB", "4.IRT", "5.MET", "6.HKD"})
        ASSERT_EQ(Store(name, Content(10, name[0])), 1);
    DeleteAllData();
    for (const char* kind : {"LV0", "HKD", "MET", "IRT", "BRT", "BLB"}) {
        for (const char* suffix : {".DAT", ".FN", "_M.DAT", "_M.FN"}) {
            const std::string file = std::string("QRV/QRVDATA/") + kind + "/" + kind + suffix;
            EXPECT_FALSE(bench.exists(file)) << file;
        }
    }
    ListDataDirectory();
    EXPECT_TRUE(bench.listing().empty());
}

TEST(Storage, NamesWithoutAKnownExtensionAreNotStored) {
    DataFileBench bench;
    // The last extension counts, so .BRT.X is refused although it contains a known one.
    for (const char* name : {"NOEXT", "A.TXT", "A.", ".BRT.X"})
        EXPECT_EQ(Store(name, "abc"), 0) << name;
    ListDataDirectory();
    EXPECT_TRUE(bench.listing().empty());
}

// A list cut at every length, or with its count made wrong, lists only files wholly inside the
// container; the next store repairs it and adds its entry after the sound ones.
TEST(TornContainers, ListsCutShortOrWithWrongCountsAreReadSoundAndRepairedByTheNextStore) {
    DataFileBench bench;
    const std::string files[3] = {Content(50, 'a'), Content(70, 'b'), Content(90, 'c')};
    ASSERT_EQ(Store("A.BRT", files[0]), 1);
    ASSERT_EQ(Store("B.BRT", files[1]), 1);
    ASSERT_EQ(Store("C.BRT", files[2]), 1);
    const std::string list = bench.file("QRV/QRVDATA/BRT/BRT.FN");
    const std::string data = bench.file("QRV/QRVDATA/BRT/BRT.DAT");
    // Ends of the count and of the three entries. A five letter name makes an entry of 4 + 6 + 4 +
    // 4 = 18 bytes.
    const size_t entryEnd[] = {4, 4 + 18, 4 + 36, 4 + 54};

    struct Variant {
        std::string list;
        size_t sound; // entries that stay listed
    };
    std::vector<Variant> variants;
    for (size_t cut = 0; cut <= list.size(); ++cut) {
        size_t sound = 0;
        // An entry counts only if it is there to its last byte: a cut at 40 keeps two entries, a
        // cut at 39 only one.
        while (sound < 3 && entryEnd[sound + 1] <= cut)
            ++sound;
        variants.push_back({list.substr(0, cut), sound});
    }
    // A count that is too small hides the entries behind it, one that is too large stops at the
    // three present, and a negative one lists nothing.
    for (int32_t count : {-1, 0, 2, 4, 1000000, INT32_MIN}) {
        std::string l = list;
        // The count is stored with its lowest byte first.
        for (int i = 0; i < 4; ++i)
            l[size_t(i)] = char(uint32_t(count) >> (8 * i));
        variants.push_back({l, size_t(count < 0 ? 0 : std::min(count, 3))});
    }
    variants.push_back({list + "garbage", 3});

    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::Message() << "list of " << v.list.size() << " bytes");
        // Both files are written afresh for each variant, because the store further down changes
        // them.
        bench.qrv.writeFile("QRV/QRVDATA/BRT/BRT.FN", v.list);
        bench.qrv.writeFile("QRV/QRVDATA/BRT/BRT.DAT", data);
        ListDataDirectory();
        EXPECT_EQ(bench.listing().size(), v.sound);

        ASSERT_EQ(Store("D.BRT", Content(11, 'd')), 1);
        const auto repaired = bench.list("BRT");
        ASSERT_EQ(repaired.size(), v.sound + 1);
        for (size_t i = 0; i < v.sound; ++i)
            EXPECT_EQ(bench.stored("BRT", repaired[i]), files[i]);
        EXPECT_EQ(repaired.back().name, "D.BRT");
        // The new file goes behind all 210 bytes of the container, even when the list has lost
        // entries, so bytes no longer listed are not overwritten.
        EXPECT_EQ(repaired.back().offset, int32_t(data.size()));
        EXPECT_EQ(bench.stored("BRT", repaired.back()), Content(11, 'd'));
    }
}

TEST(TornContainers, AContainerCutShortDropsTheEntriesPastItsEnd) {
    DataFileBench bench;
    ASSERT_EQ(Store("A.HKD", Content(50, 'a')), 1);
    ASSERT_EQ(Store("B.HKD", Content(70, 'b')), 1);
    const std::string list = bench.file("QRV/QRVDATA/HKD/HKD.FN");
    const std::string data = bench.file("QRV/QRVDATA/HKD/HKD.DAT");
    for (size_t cut = 0; cut <= data.size(); ++cut) {
        SCOPED_TRACE(cut);
        bench.qrv.writeFile("QRV/QRVDATA/HKD/HKD.FN", list);
        bench.qrv.writeFile("QRV/QRVDATA/HKD/HKD.DAT", data.substr(0, cut));
        ListDataDirectory();
        // A ends at byte 50 and B at 120. A cut at 119 therefore drops B entirely instead of
        // listing it shortened.
        const size_t sound = cut >= 120 ? 2 : cut >= 50 ? 1 : 0;
        EXPECT_EQ(bench.listing().size(), sound);
        EXPECT_EQ(StoredFileSize("M:B.HKD"), cut >= 120 ? 70 : 0);
    }
    // A list without its container: the next store starts both anew.
    test::RemoveTree(bench.qrv.root() + "/QRV/QRVDATA/HKD/HKD.DAT");
    ASSERT_EQ(Store("C.HKD", Content(5, 'c')), 1);
    ASSERT_EQ(bench.list("HKD").size(), 1u);
    // A container without its list: the new entry lies after the bytes already there.
    test::RemoveTree(bench.qrv.root() + "/QRV/QRVDATA/HKD/HKD.FN");
    ASSERT_EQ(Store("D.HKD", Content(6, 'd')), 1);
    const auto l = bench.list("HKD");
    ASSERT_EQ(l.size(), 1u);
    // The 5 bytes of C are still in the container although no list names them any more.
    EXPECT_EQ(l[0].offset, 5);
    EXPECT_EQ(bench.stored("HKD", l[0]), Content(6, 'd'));
}

} // namespace

namespace {

using namespace datafiles_test;

TEST(Storage, TheStorageMinimumSwitchesStoringOffBelow10000Kilobytes) {
    struct Case {
        int64_t free;
        int32_t storeData, after;
    } cases[] = {{9999, 1, 0}, {10000, 1, 1}, {0, 0, 0}, {2000000, 1, 1}};
    // The limit itself still allows storing: 9999 switches it off, 10000 does not. Storing that is
    // already off stays off.
    for (const Case& c : cases) {
        DataFileBench bench(c.free);
        Mdf.StoreData = c.storeData;
        ApplyStorageMinimum();
        EXPECT_EQ(Mdf.StoreData, c.after) << c.free;
    }
}

TEST(Storage, StartUpCreatesTheSixSubdirectoriesAndTheTickWatchesTheDisk) {
    test::SimInstrument qrv(R"({"disk": {"free_kb": 400000}})");
    qrv.writeMinimalInstallation();
    qrv.keyAfterStartUp(3 * sim::NS_PER_S, 'q');
    // The disk fills after start-up: the once-a-second watch sees it.
    qrv.world().clock.addServiceHook([&] {
        // The figure changes only after start-up, so the 350000 found at the end can only come
        // from the running program's own watch.
        if (qrv.startUpEnd() != 0) qrv.world().scenario.put("disk.free_kb", 350000);
    });
    qrv.runMain();
    for (const char* kind : {"LV0", "HKD", "MET", "IRT", "BRT", "BLB"})
        EXPECT_TRUE(qrv.exists(std::string("QRV/QRVDATA/") + kind)) << kind;
    EXPECT_EQ(State.DiskLimitOnClose, 173000);
    EXPECT_EQ(State.FreeDiskSpace, 350000);
}

} // namespace

namespace {

using namespace datafiles_test;

// Builds one list entry by hand: name length with the closing zero, name, zero, offset and size,
// numbers with the lowest byte first. B.BRT gives a length of 6 and 18 bytes in all.
std::string Entry(const std::string& name, int32_t offset, int32_t size) {
    std::string e;
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            e += char(uint32_t(v) >> (8 * i));
    };
    put(int32_t(name.size() + 1));
    e += name;
    e += '\0';
    put(offset);
    put(size);
    return e;
}

TEST(Listing, StoredNamesWithoutTheContainersExtensionAreNotListed) {
    DataFileBench bench;
    // The explicit length is needed because the count contains zero bytes; without it the string
    // would end after the first byte.
    std::string list("\x04\0\0\0", 4);
    // Each entry covers one byte of the four byte container, so all of them are sound by position
    // and only the name can keep one out.
    list += Entry("NOEXT", 0, 1) + Entry("A.HKD", 1, 1) + Entry("B.BRT", 2, 1) + Entry("C.", 3, 1);
    bench.qrv.writeFile("QRV/QRVDATA/BRT/BRT.FN", std::string(list.data(), list.size()));
    bench.qrv.writeFile("QRV/QRVDATA/BRT/BRT.DAT", "abcd");
    ListDataDirectory();
    EXPECT_EQ(bench.listing(), std::vector<std::string>{"M:B.BRT"});
    EXPECT_EQ(StoredFileSize("M:B.BRT"), 1);
    // The extension sends the search to the HKD list, so an entry of that name in the BRT list is
    // not found.
    EXPECT_EQ(StoredFileSize("M:A.HKD"), 0);
}

} // namespace
