// The one check every transfer and listing command applies to a host's name and selector.
#include "hostlink/file_transfer.h"
#include "hostlink/host_file_names.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// `kind` is the class expected for the name.
struct NameCase {
    const char* name;
    int32_t kind;
};

// The rows sit on both sides of each limit: a plain name has a base of up to 8 characters and an
// optional extension of up to 3, while a stored name has a capital "M:" and then up to 12
// characters, among which further colons are allowed but path separators and control characters
// are not.
TEST(HostFileNames, PlainEightThreeNamesAndListedStoredNamesPassEverythingElseIsRefused) {
    const NameCase cases[] = {
        {"QRV.CFG", HOST_NAME_PLAIN},
        {"qrv.cfg", HOST_NAME_PLAIN},
        {"MDF1", HOST_NAME_PLAIN},
        {"ABCDEFGH.IJK", HOST_NAME_PLAIN},
        {"F_NAMES.MDF", HOST_NAME_PLAIN},
        {"M:21031512.BRT", HOST_NAME_STORED},
        {"M:12:15:03.BRT", HOST_NAME_STORED}, // naming modes with ':' in the base name
        {"M:210315_1.HKD", HOST_NAME_STORED},
        {"", HOST_NAME_REFUSED},
        {".", HOST_NAME_REFUSED},
        {"..", HOST_NAME_REFUSED},
        {"..\\QRV.CFG", HOST_NAME_REFUSED},
        {"QRV\\QRV.CFG", HOST_NAME_REFUSED},
        {"QRV/QRV.CFG", HOST_NAME_REFUSED},
        {"/etc/passwd", HOST_NAME_REFUSED},
        {"C:QRV.CFG", HOST_NAME_REFUSED},
        {"C:\\QRV\\QRV.CFG", HOST_NAME_REFUSED},
        {"D:X", HOST_NAME_REFUSED},
        {"ABCDEFGHI.TXT", HOST_NAME_REFUSED}, // 13 characters
        {"ABCDEFGHI", HOST_NAME_REFUSED},     // base of 9
        {"A.TEXT", HOST_NAME_REFUSED},        // extension of 4
        {"A.B.C", HOST_NAME_REFUSED},
        {"NAME.", HOST_NAME_REFUSED},
        {".UPLOAD", HOST_NAME_REFUSED}, // the name uploads are written under
        {"A\tB", HOST_NAME_REFUSED},
        {"A\x7F", HOST_NAME_REFUSED},
        {"A B", HOST_NAME_REFUSED},
        {"*.*", HOST_NAME_REFUSED},
        {"\xC3\xA4.DAT", HOST_NAME_REFUSED},
        {"M:", HOST_NAME_REFUSED},
        {"M:..\\X.BRT", HOST_NAME_REFUSED},
        {"M:C:\\QRV\\QRV.CFG", HOST_NAME_REFUSED},
        {"M:../X", HOST_NAME_REFUSED},
        {"M:A\nB.BRT", HOST_NAME_REFUSED},
        {"M:ABCDEFGHIJKLM", HOST_NAME_REFUSED},
        {"m:X.BRT", HOST_NAME_REFUSED}, // not as a listing gives it
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(ClassifyHostFileName(c.name), c.kind) << '"' << c.name << '"';
    // A null pointer has to be refused like a bad name, not read.
    EXPECT_EQ(ClassifyHostFileName(nullptr), HOST_NAME_REFUSED);
}

// Success returns 1 and fills the buffer; a refusal returns 0 and leaves an empty string, so a
// caller that ignores the result holds no usable path.
TEST(HostFileNames, PathsComeOnlyFromTheThreeSelectorsAndPlainNames) {
    char path[TRANSFER_PATH_SIZE];
    ASSERT_EQ(BuildHostFilePath(0, "A.DAT", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\QRV\\QRVDATA\\A.DAT");
    ASSERT_EQ(BuildHostFilePath(1, "QRV.CFG", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\QRV\\QRV.CFG");
    ASSERT_EQ(BuildHostFilePath(2, "ROOT.BIN", path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\ROOT.BIN");
    // Values just outside 0 to 2 on both sides, and larger ones.
    for (int32_t selector : {-1, 3, 255, 1 << 20}) {
        EXPECT_EQ(BuildHostFilePath(selector, "A.DAT", path, sizeof path), 0) << selector;
        // The buffer still held the root path from the last success, so an empty string shows that
        // the refusal cleared it.
        EXPECT_STREQ(path, "");
    }
    // Stored names have no path of their own, even under a valid selector.
    EXPECT_EQ(BuildHostFilePath(0, "M:A.BRT", path, sizeof path), 0);
    // The full path has 20 characters and needs 21 bytes with its terminator; with room for 10 it
    // must be refused, not cut short.
    EXPECT_EQ(BuildHostFilePath(0, "A.DAT", path, 10), 0); // does not fit
    EXPECT_STREQ(path, "");
}

} // namespace
