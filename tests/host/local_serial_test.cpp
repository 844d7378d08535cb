// The local serial port on a pseudo-terminal: raw 8-bit data both ways, and a device without
// modem lines.
#include "host/link_error.h"
#include "host/local_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qrvhost {
namespace {

using namespace std::chrono_literals;

// The test keeps the master end and gives the port the path of the other end. The path stays empty
// if opening, granting or unlocking fails, so a test can tell that the system gave it no terminal.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            path_ = ptsname(master_);
    }
    ~PseudoTerminal() {
        if (master_ >= 0) close(master_);
    }
    const std::string& path() const { return path_; }
    int master() const { return master_; }
    void closeMaster() {
        close(master_);
        // The destructor closes only a descriptor that is not negative, so this keeps it from
        // closing the same number twice.
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string path_;
};

TEST(LocalSerialPort, CarriesEveryByteValueUnchangedBothWays) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    LocalSerialPort port(pty.path(), 115200);
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_FALSE(port.hasModemLines());
    port.setRts(true); // no lines on a pseudo-terminal: nothing happens
    port.setDtr(true);

    // Bytes that a terminal would translate (CR, LF, ^C, ^S, DEL, 0xFF) stay as they are.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    // The port is already open here, so its raw settings are in force when ^C, ^S and CR reach the
    // terminal's line discipline.
    ASSERT_EQ(write(pty.master(), all.data(), all.size()), 256);
    std::vector<uint8_t> got;
    const auto deadline = SteadyClock::now() + 5s;
    // One event may announce only part of the 256 bytes. The inner loop empties the port 64 bytes
    // at a time until a read gives 0, then the outer one waits again, up to the common deadline.
    while (got.size() < all.size() && port.waitEvent(deadline)) {
        uint8_t buffer[64];
        while (size_t n = port.read(buffer))
            got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, all);

    port.write(all);
    std::vector<uint8_t> echoed;
    while (echoed.size() < all.size()) {
        uint8_t buffer[256];
        // A read on the master may also return only part of what was written, so the pieces are
        // joined until 256 bytes are there.
        const ssize_t n = read(pty.master(), buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        echoed.insert(echoed.end(), buffer, buffer + n);
    }
    EXPECT_EQ(echoed, all);
}

TEST(LocalSerialPort, RefusesARateItCannotSetAndAMissingDevice) {
    PseudoTerminal pty;
    LocalSerialPort port(pty.path(), 9600);
    // A refused rate must leave the port as it was: baudRate() still gives 9600 after the
    // exception.
    EXPECT_THROW(port.setBaudRate(7200), LinkError);
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_THROW(LocalSerialPort("/dev/qrv-no-such-port", 115200), LinkError);
}

TEST(LocalSerialPort, AClosedOtherEndIsALinkError) {
    PseudoTerminal pty;
    LocalSerialPort port(pty.path(), 115200);
    // Closing the master hangs up the other end. The wait has to throw, since a plain false at the
    // deadline would look like a silent instrument.
    pty.closeMaster();
    EXPECT_THROW(port.waitEvent(SteadyClock::now() + 2s), LinkError);
}

} // namespace
} // namespace qrvhost
