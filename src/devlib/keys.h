// Turns what a terminal sends for a key press into the key a PC keyboard
// delivers: one CP437 character, or NUL followed by the scan code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class KeyDecode {
  kKey,         // `key` holds the key; `used` bytes were taken
  kIgnored,     // `used` bytes were taken that make no key (unknown sequences)
  kIncomplete,  // the bytes so far begin a longer sequence: wait for more
};

struct DecodedKey {
  KeyDecode kind = KeyDecode::kIncomplete;
  size_t used = 0;
  std::string key;
};

// Scan codes of the extended keys the door knows; an extended key is NUL
// followed by its scan code.
constexpr int kScanF1 = 59;
constexpr int kScanF3 = 61;
constexpr int kScanF4 = 62;
constexpr int kScanF5 = 63;
constexpr int kScanF7 = 65;
constexpr int kScanF8 = 66;
constexpr int kScanF10 = 68;
constexpr int kScanAltX = 45;
constexpr int kScanAltN = 49;
inline std::string ExtendedKey(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Decodes the key at the front of `bytes` (which must not be empty).
// `final`: no more bytes are coming soon, so a partial sequence is taken as
// typed (a lone ESC is the Escape key). `utf8`: the terminal sends UTF-8,
// which is translated to CP437 (characters it lacks are ignored); otherwise
// bytes above 127 pass as they are.
DecodedKey DecodeKey(std::string_view bytes, bool final, bool utf8);
