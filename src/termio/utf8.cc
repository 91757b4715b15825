#include "termio/utf8.h"

#include <array>

#include "devlib/cp437.h"
#include "devlib/letter_fold.h"
#include "devlib/text.h"

namespace {

constexpr uint8_t kFormFeed = 0x0C;

// One character's bytes on the line, worked out once.
struct Encoded {
  char bytes[3];
  uint8_t size;
};

constexpr bool IsControl(int c) { return c < 32 || c == 127; }

Encoded Encode(int c) {
  if (IsControl(c)) return {{static_cast<char>(c), 0, 0}, 1};
  const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
  if (u < 0x80) return {{static_cast<char>(u), 0, 0}, 1};
  if (u < 0x800) {
    return {{static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)), 0}, 2};
  }
  return {{static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
           static_cast<char>(0x80 | (u & 0x3F))},
          3};
}

using Table = std::array<Encoded, 256>;

const Table& EncodedCharacters() {
  static const Table table = [] {
    Table t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = Encode(c);
    return t;
  }();
  return table;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view text, bool ansiClear) {
  const Table& table = EncodedCharacters();
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == kFormFeed && ansiClear) {
      out += kAnsiClearSequence;
      continue;
    }
    const Encoded& e = table[c];
    out.append(e.bytes, e.size);
  }
  return out;
}

int Utf8Decoder::Feed(uint8_t byte) {
  if (byte < 0x80) {
    needed_ = 0;  // a sequence cut short by plain ASCII: the ASCII counts
    return byte;
  }
  if (byte <= 0xBF) {
    if (needed_ == 0 || byte < low_ || byte > high_) {
      needed_ = 0;
      return -1;
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (--needed_ > 0) return -1;
    // A glyph whose byte is a control gives nothing; a letter CP437 lacks
    // gives its plain letter.
    const int c = NearestCp437Letter(value_);
    return c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : -1;
  }
  // A lead byte ends whatever was partway. C0 and C1 only start overlong
  // forms; F5 and up would pass U+10FFFF.
  needed_ = 0;
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0xC2 || byte > 0xF4) return -1;
  if (byte < 0xE0) {
    needed_ = 1;
    value_ = byte & 0x1F;
  } else if (byte < 0xF0) {
    needed_ = 2;
    value_ = byte & 0x0F;
    if (byte == 0xE0) low_ = 0xA0;   // overlong below U+0800
    if (byte == 0xED) high_ = 0x9F;  // the surrogates
  } else {
    needed_ = 3;
    value_ = byte & 0x07;
    if (byte == 0xF0) low_ = 0x90;   // overlong below U+10000
    if (byte == 0xF4) high_ = 0x8F;  // past U+10FFFF
  }
  return -1;
}

std::string Utf8ToCp437(Utf8Decoder& decoder, std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const int c = decoder.Feed(static_cast<uint8_t>(ch));
    if (c >= 0) out += static_cast<char>(c);
  }
  return out;
}

size_t Utf8WellFormedPrefix(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t n = Utf8SequenceAt(bytes, at);
    if (n == 0) return at;
    at += n;
  }
  return at;
}

size_t Utf8Characters(std::string_view text) {
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return characters;
}
