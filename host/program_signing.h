// Signing programs for the instrument. A signed program is the program's bytes followed by an
// 80-byte trailer: the magic "QRVSIG01", the 8-byte identifier of the signing key (the first 8
// bytes of the BLAKE2b hash of its Ed25519 public key) and the 64-byte Ed25519 signature over
// everything before it. The instrument's installation holds the public key as QRV.KEY: one line
// of 64 hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qrvhost {

struct SigningKey {
    std::array<uint8_t, 32> seed{};      // the secret
    std::array<uint8_t, 32> publicKey{}; // derived from the seed
};

SigningKey GenerateSigningKey();
// The secret key file: the seed in hexadecimal on one line. Throws std::runtime_error.
SigningKey ParseSigningKey(const std::string& text);
std::string SigningKeyText(const SigningKey& key);
// QRV.KEY's text for the key's public half.
std::string VerificationKeyText(const SigningKey& key);
// Parses QRV.KEY's text; false when it holds no key.
bool ParseVerificationKeyText(const std::string& text, std::array<uint8_t, 32>* key);

std::vector<uint8_t> SignProgram(const SigningKey& key, const std::vector<uint8_t>& program);
// "" when `file` is a program signed with `publicKey`, else why not.
std::string CheckSignedProgram(const std::array<uint8_t, 32>& publicKey,
                               const std::vector<uint8_t>& file);

} // namespace qrvhost
