#include "game/player_names.h"

#include <cstdio>
#include <utility>

#include "devlib/cp437.h"
#include "devlib/letter_fold.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "termio/utf8.h"

namespace {

// CP437 text in capitals: ASCII letters and the accented letters that CP437
// has in both cases.
std::string Capitals(const std::string& text) {
  static const std::pair<char, char> kPairs[] = {{'\x81', '\x9A'}, {'\x82', '\x90'}, {'\x84', '\x8E'},
                                                 {'\x86', '\x8F'}, {'\x87', '\x80'}, {'\x91', '\x92'},
                                                 {'\x94', '\x99'}, {'\xA4', '\xA5'}};
  std::string out = UpperCase(text);
  for (char& c : out) {
    for (const auto& [small, capital] : kPairs) {
      if (c == small) c = capital;
    }
  }
  return out;
}

// Decodes one UTF-8 character at text[*at]; false when the bytes are none.
bool NextCodePoint(const std::string& text, size_t* at, char32_t* out) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(*at) < 0x80) {
    *out = byte((*at)++);
    return true;
  }
  const size_t n = Utf8SequenceAt(text, *at);
  if (n == 0) return false;
  char32_t value = byte(*at) & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) value = (value << 6) | (byte(*at + k) & 0x3F);
  *at += n;
  *out = value;
  return true;
}

// "\"€\" (U+20AC)": a character as the sysop typed it, with its number.
std::string Named(const std::string& typed, char32_t u) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(u));
  return (u < 0x20 || u == 0x7F ? std::string() : "\"" + typed + "\" ") + "(" + number + ")";
}

}  // namespace

bool NameFromArgument(const std::string& word, std::string* name, std::string* err) {
  std::string out;
  bool utf8 = true;
  for (size_t at = 0; at < word.size() && utf8;) {
    const size_t from = at;
    char32_t u = 0;
    if (!NextCodePoint(word, &at, &u)) {
      utf8 = false;
      break;
    }
    const int c = u < 0x80 ? static_cast<int>(u) : NearestCp437Letter(u);
    if (c < 0x20 || c == 0x7F) {
      *err = "the name \"" + word + "\" holds " + Named(word.substr(from, at - from), u) +
             ", which a caller's name cannot hold";
      return false;
    }
    out += static_cast<char>(c);
  }
  if (!utf8) {
    // Not UTF-8: the bytes are CP437 already.
    out = word;
    for (unsigned char c : out) {
      if (c < 0x20 || c == 0x7F) {
        *err = "the name \"" + BlankControls(word) + "\" holds a control character (" + Named("", c) + ")";
        return false;
      }
    }
  }
  out = UpperCase(Trim(out));
  if (out.empty()) {
    *err = "a name must not be empty";
    return false;
  }
  if (out.size() > kNameMostChars) {
    *err = "the name \"" + word + "\" is " + std::to_string(out.size()) + " characters long; the door keeps at most " +
           std::to_string(kNameMostChars);
    return false;
  }
  *name = out;
  return true;
}

bool SameName(const std::string& a, const std::string& b) { return Capitals(Trim(a)) == Capitals(Trim(b)); }

std::string LeagueName(const std::string& cp437) {
  // At most 3 bytes of UTF-8 per CP437 character: 33 fit a league name.
  return Cp437ToUtf8(BlankControls(Trim(cp437)).substr(0, 33), false);
}

std::string LeagueNameKey(const std::string& utf8) {
  Utf8Decoder decoder;
  return Cp437ToUtf8(Capitals(Trim(Utf8ToCp437(decoder, utf8))), false);
}

bool IsLeagueName(const std::string& utf8, const std::string& cp437) {
  return LeagueNameKey(utf8) == LeagueNameKey(LeagueName(cp437));
}
