// Signed programs. A signed program is the program's bytes followed by an 80-byte trailer: the
// magic "QRVSIG01", the 8-byte identifier of the signing key (the first 8 bytes of the BLAKE2b
// hash of its Ed25519 public key) and the 64-byte Ed25519 signature over everything before it.
// The installation's verification key (C:\QRV\QRV.KEY) is one line of 64 hexadecimal digits:
// the public key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProgramCheck {
    bool verified = false;
    std::string reason;         // why not, when not verified
    std::vector<uint8_t> bytes; // the whole file as it was verified
};

// Reads and verifies the file at a DOS path under the root against the installation's key.
ProgramCheck CheckProgramFile(const char* dosPath);
// Parses a verification key (64 hex digits, surrounding blanks and line ends allowed).
bool ParseVerificationKey(const std::string& text, uint8_t key[32]);
// Writes the installation's verification key file; false when the key text is not a key.
bool InstallVerificationKey(const std::string& keyText);

} // namespace platform
