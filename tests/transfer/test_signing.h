// Signed programs as a signing tool makes them, written here from the trailer's description so
// that a misreading on either side shows: program bytes, "QRVSIG01", the key's 8-byte id (BLAKE2b
// of the public key), the Ed25519 signature over everything before it.
#pragma once

#include <sodium.h>
#include <string>

namespace transfer_test {

struct TestKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    explicit TestKey(unsigned char seedByte) {
        if (sodium_init() < 0) std::abort();
        unsigned char seed[crypto_sign_SEEDBYTES];
        std::fill(std::begin(seed), std::end(seed), seedByte);
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
    }
    // QRV.KEY: the public key in hexadecimal, CR LF.
    std::string keyFile() const {
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
        return std::string(hex) + "\r\n";
    }
    std::string sign(const std::string& program) const {
        unsigned char hash[crypto_generichash_BYTES];
        crypto_generichash(hash, sizeof hash, publicKey, sizeof publicKey, nullptr, 0);
        std::string signedPart =
            program + "QRVSIG01" + std::string(reinterpret_cast<char*>(hash), 8);
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(signedPart.data()),
                             signedPart.size(), secretKey);
        return signedPart + std::string(reinterpret_cast<char*>(signature), sizeof signature);
    }
};

} // namespace transfer_test
