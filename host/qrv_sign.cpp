// qrv-sign: keys and signatures for programs uploaded to the instrument.
//   qrv-sign keygen DIR                 writes DIR/qrv-sign.secret and DIR/QRV.KEY
//   qrv-sign sign KEY PROGRAM OUT       writes the signed program
//   qrv-sign verify KEYFILE FILE        checks FILE against a QRV.KEY; exit 0 when it verifies
#include "host/program_signing.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binary mode keeps the bytes exactly as stored, which signing and checking depend on, since the
// signature covers every byte before it. A file that cannot be opened throws; an empty one gives
// an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates the file with the given permissions; refuses to replace an existing one.
void WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
    // O_EXCL makes the test for an existing file and its creation one step, so a second keygen
    // cannot overwrite a key. The mode applies from creation (less the umask), so the secret is
    // not readable by others even briefly.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) throw std::runtime_error("cannot create " + path + " (does it exist already?)");
    // A short write counts as failure. The result is held until after close, so that the
    // descriptor is released either way.
    const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (close(fd) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

// Unlike WriteNewFile, this replaces what stands at the path.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing before the test brings out errors on bytes still buffered, which the destructor
    // would swallow. A failed open shows up here too, since it leaves the stream in a failed
    // state.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

int Usage() {
    std::cerr << "usage: qrv-sign keygen DIR\n"
                 "       qrv-sign sign KEY PROGRAM OUT\n"
                 "       qrv-sign verify KEYFILE FILE\n";
    return 2;
}

} // namespace

// Exit status: 0 for success, 1 for an error or a signature that does not verify, 2 for wrong
// usage.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    try {
        if (args[0] == "keygen" && args.size() == 2) {
            const qrvhost::SigningKey key = qrvhost::GenerateSigningKey();
            // The secret goes first: when one exists already, the exception leaves before QRV.KEY
            // is touched.
            WriteNewFile(args[1] + "/qrv-sign.secret", qrvhost::SigningKeyText(key), 0600);
            WriteNewFile(args[1] + "/QRV.KEY", qrvhost::VerificationKeyText(key), 0644);
            // The first 64 characters are the key's 32 bytes in hexadecimal, without the line end.
            std::cout << "wrote " << args[1] << "/qrv-sign.secret (keep it secret) and " << args[1]
                      << "/QRV.KEY (install with qrv --seed ... --program-key "
                      << qrvhost::VerificationKeyText(key).substr(0, 64) << ")\n";
            return 0;
        }
        if (args[0] == "sign" && args.size() == 4) {
            const qrvhost::SigningKey key = qrvhost::ParseSigningKey(ReadText(args[1]));
            // The key and the program are read and signed before WriteFile opens OUT, so a bad key
            // or an unreadable program leaves an existing OUT as it was.
            WriteFile(args[3], qrvhost::SignProgram(key, ReadFile(args[2])));
            return 0;
        }
        if (args[0] == "verify" && args.size() == 3) {
            std::array<uint8_t, 32> publicKey;
            if (!qrvhost::ParseVerificationKeyText(ReadText(args[1]), &publicKey))
                throw std::runtime_error(args[1] + " holds no verification key");
            const std::string problem = qrvhost::CheckSignedProgram(publicKey, ReadFile(args[2]));
            if (!problem.empty()) {
                std::cout << args[2] << ": " << problem << "\n";
                return 1;
            }
            std::cout << args[2] << ": signature verified\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "qrv-sign: " << e.what() << "\n";
        return 1;
    }
    // An unknown command and a known one with the wrong number of arguments both end up here.
    return Usage();
}
