// A board's Ed25519 signing key (libsodium): the key file, the public key as
// base64 text for the roster, signing and checking signatures.
#pragma once

#include <string>

struct LeagueKey {
  std::string secretKey;  // 64 bytes as libsodium keeps them (seed and public key)
  std::string publicKey;  // 32 bytes
};

// Loads the key file; when it is missing and `create` is set, makes a new key
// and writes it with mode 0600 first. A key file that the group or others
// may read, or one that is not a key file, is refused (false, with err).
bool LoadLeagueKey(const std::string& path, bool create, LeagueKey* key, std::string* err);

// The public key as the roster writes it: standard base64, 44 characters.
std::string PublicKeyText(const LeagueKey& key);
// The 32 bytes of a roster's public key; false when it is no such text.
bool PublicKeyFromText(const std::string& text, std::string* publicKey);

std::string Base64(const std::string& bytes);
bool FromBase64(const std::string& text, std::string* bytes);

// The 64-byte detached signature of the bytes.
std::string SignBytes(const LeagueKey& key, const std::string& bytes);
bool SignatureMatches(const std::string& publicKey, const std::string& bytes, const std::string& signature);
