/*
 * Signs instrument programs with libsodium and checks such signatures. SignProgram appends a
 * trailer of magic, key id and detached signature to the program, and CheckSignedProgram takes it
 * apart from the end of the file. Keys travel as 64 hexadecimal digits; a signing key is stored as
 * its seed, from which the key pair is derived again when needed.
 */
#include "host/program_signing.h"
#include <cstring>
#include <sodium.h>
#include <stdexcept>

namespace qrvhost {

namespace {

constexpr char MAGIC[8] = {'Q', 'R', 'V', 'S', 'I', 'G', '0', '1'};
constexpr size_t KEY_ID_BYTES = 8;
// With the 64-byte signature this makes 80 bytes: a 1000-byte program has its magic at 1000, key
// id at 1008 and signature at 1016.
constexpr size_t TRAILER_BYTES = sizeof MAGIC + KEY_ID_BYTES + crypto_sign_BYTES;

void Init() {
    // sodium_init returns 1 when it has already run, so just a negative result is a failure and
    // repeated calls do no harm.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::array<uint8_t, KEY_ID_BYTES> KeyId(const std::array<uint8_t, 32>& publicKey) {
    uint8_t hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, publicKey.data(), publicKey.size(), nullptr, 0);
    std::array<uint8_t, KEY_ID_BYTES> id;
    std::memcpy(id.data(), hash, id.size());
    return id;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    // One byte more than the digits, because sodium_bin2hex also writes a terminating NUL, which
    // pop_back then removes.
    std::string hex(2 * n + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, n);
    hex.pop_back();
    return hex;
}

bool Unhex(const std::string& text, std::array<uint8_t, 32>* out) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    // Blank text gives npos and must be caught before the length is computed from it.
    if (begin == std::string::npos || end - begin + 1 != 64) return false;
    size_t length = 0;
    return sodium_hex2bin(out->data(), out->size(), text.data() + begin, 64, nullptr, &length,
                          nullptr) == 0 &&
           length == 32;
}

SigningKey FromSeed(const std::array<uint8_t, 32>& seed) {
    SigningKey key;
    key.seed = seed;
    uint8_t secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(key.publicKey.data(), secret, seed.data());
    sodium_memzero(secret, sizeof secret);
    return key;
}

} // namespace

SigningKey GenerateSigningKey() {
    Init();
    std::array<uint8_t, 32> seed;
    randombytes_buf(seed.data(), seed.size());
    return FromSeed(seed);
}

SigningKey ParseSigningKey(const std::string& text) {
    Init();
    std::array<uint8_t, 32> seed;
    if (!Unhex(text, &seed)) throw std::runtime_error("not a signing key (64 hexadecimal digits)");
    return FromSeed(seed);
}

std::string SigningKeyText(const SigningKey& key) {
    return Hex(key.seed.data(), key.seed.size()) + "\n";
}

std::string VerificationKeyText(const SigningKey& key) {
    return Hex(key.publicKey.data(), key.publicKey.size()) + "\r\n";
}

bool ParseVerificationKeyText(const std::string& text, std::array<uint8_t, 32>* key) {
    Init();
    return Unhex(text, key);
}

std::vector<uint8_t> SignProgram(const SigningKey& key, const std::vector<uint8_t>& program) {
    Init();
    std::vector<uint8_t> out = program;
    out.insert(out.end(), std::begin(MAGIC), std::end(MAGIC));
    // The id comes from key.publicKey but the signature from key.seed, so the two must belong
    // together.
    const auto id = KeyId(key.publicKey);
    out.insert(out.end(), id.begin(), id.end());
    uint8_t secret[crypto_sign_SECRETKEYBYTES];
    std::array<uint8_t, 32> publicKey;
    crypto_sign_seed_keypair(publicKey.data(), secret, key.seed.data());
    uint8_t signature[crypto_sign_BYTES];
    // At this point out holds program, magic and key id, so the signature covers all three.
    crypto_sign_detached(signature, nullptr, out.data(), out.size(), secret);
    sodium_memzero(secret, sizeof secret);
    out.insert(out.end(), std::begin(signature), std::end(signature));
    return out;
}

std::string CheckSignedProgram(const std::array<uint8_t, 32>& publicKey,
                               const std::vector<uint8_t>& file) {
    Init();
    // The size test must come first, or the subtraction would wrap around on a short file.
    if (file.size() < TRAILER_BYTES ||
        std::memcmp(file.data() + file.size() - TRAILER_BYTES, MAGIC, sizeof MAGIC) != 0)
        return "not signed";
    const uint8_t* id = file.data() + file.size() - TRAILER_BYTES + sizeof MAGIC;
    if (std::memcmp(id, KeyId(publicKey).data(), KEY_ID_BYTES) != 0)
        return "signed with another key";
    if (crypto_sign_verify_detached(id + KEY_ID_BYTES, file.data(), file.size() - crypto_sign_BYTES,
                                    publicKey.data()) != 0)
        return "signature does not match";
    return "";
}

} // namespace qrvhost
