#include "platform/program_signature.h"
#include "core/platform/platform.h"
#include "platform/platform_setup.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sodium.h>

namespace platform {

namespace {

constexpr char MAGIC[8] = {'Q', 'R', 'V', 'S', 'I', 'G', '0', '1'};
constexpr size_t KEY_ID_BYTES = 8;
constexpr size_t TRAILER_BYTES = sizeof MAGIC + KEY_ID_BYTES + crypto_sign_BYTES;
constexpr size_t MAX_PROGRAM_BYTES = size_t(256) << 20;

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > MAX_PROGRAM_BYTES) return false;
    in.seekg(0);
    bytes->resize(size_t(size));
    return size == 0 || bool(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

void KeyId(const uint8_t key[crypto_sign_PUBLICKEYBYTES], uint8_t id[KEY_ID_BYTES]) {
    uint8_t hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, key, crypto_sign_PUBLICKEYBYTES, nullptr, 0);
    std::memcpy(id, hash, KEY_ID_BYTES);
}

} // namespace

bool ParseVerificationKey(const std::string& text, uint8_t key[32]) {
    static_assert(crypto_sign_PUBLICKEYBYTES == 32);
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos || end - begin + 1 != 64) return false;
    size_t length = 0;
    return sodium_hex2bin(key, 32, text.data() + begin, 64, nullptr, &length, nullptr) == 0 &&
           length == 32;
}

bool InstallVerificationKey(const std::string& keyText) {
    uint8_t key[32];
    if (!ParseVerificationKey(keyText, key)) return false;
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, key, sizeof key);
    std::FILE* f = FileOpen(PROGRAM_KEY_PATH, "wb");
    if (!f) return false;
    const bool ok = std::fprintf(f, "%s\r\n", hex) == 66;
    return FileClose(f) == 0 && ok;
}

ProgramCheck CheckProgramFile(const char* dosPath) {
    ProgramCheck check;
    if (sodium_init() < 0) {
        check.reason = "no signature check available";
        return check;
    }
    std::string keyPath, programPath;
    std::vector<uint8_t> keyText;
    uint8_t key[crypto_sign_PUBLICKEYBYTES];
    if (!MapDosPath(PROGRAM_KEY_PATH, false, &keyPath) || !ReadHostFile(keyPath, &keyText)) {
        check.reason = "no verification key QRV.KEY";
        return check;
    }
    if (!ParseVerificationKey(std::string(keyText.begin(), keyText.end()), key)) {
        check.reason = "QRV.KEY is not a key";
        return check;
    }
    if (!MapDosPath(dosPath, false, &programPath) || !ReadHostFile(programPath, &check.bytes)) {
        check.reason = "cannot be read";
        return check;
    }
    const std::vector<uint8_t>& b = check.bytes;
    if (b.size() < TRAILER_BYTES ||
        std::memcmp(b.data() + b.size() - TRAILER_BYTES, MAGIC, sizeof MAGIC) != 0) {
        check.reason = "not signed";
        return check;
    }
    const uint8_t* id = b.data() + b.size() - TRAILER_BYTES + sizeof MAGIC;
    const uint8_t* signature = id + KEY_ID_BYTES;
    uint8_t expected[KEY_ID_BYTES];
    KeyId(key, expected);
    if (std::memcmp(id, expected, KEY_ID_BYTES) != 0) {
        check.reason = "signed with another key";
        return check;
    }
    if (crypto_sign_verify_detached(signature, b.data(), b.size() - crypto_sign_BYTES, key) != 0) {
        check.reason = "signature does not match";
        return check;
    }
    check.verified = true;
    return check;
}

} // namespace platform

int VerifyProgramFile(const char* dosPath, char* reason, int reasonSize) {
    const platform::ProgramCheck check = platform::CheckProgramFile(dosPath);
    if (reason && reasonSize > 0)
        std::snprintf(reason, size_t(reasonSize), "%s", check.reason.c_str());
    return check.verified ? 1 : 0;
}
