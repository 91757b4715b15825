#include "termio/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437ToUtf8, GlyphsBecomeUtf8AndControlsStay) {
  const struct {
    std::string cp437;
    bool ansiClear;
    std::string utf8;
  } cases[] = {
      {"Plain text 123", true, "Plain text 123"},
      {"\xC9\xCD\xBB\xBA\xC8\xBC", true, "\u2554\u2550\u2557\u2551\u255A\u255D"},
      {"\xDB\xDC\xDF\xB0\xB1", true, "\u2588\u2584\u2580\u2591\u2592"},
      {"\x82\x9E\xE1\xFF", true, "\u00E9\u20A7\u00DF\u00A0"},
      // Controls and ANSI sequences pass as they are, the low glyphs too.
      {std::string("\r\n\b\a\t\x1B[1;31m\x01\x7F\0", 15), true,
       std::string("\r\n\b\a\t\x1B[1;31m\x01\x7F\0", 15)},
      {"a\x0C" "b", true, "a\x1B[2J\x1B[Hb"},
      {"a\x0C" "b", false, "a\x0C" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.cp437, c.ansiClear), c.utf8) << c.cp437;
}

TEST(Utf8Decoder, EveryHighCharacterComesBackByteByByte) {
  std::string all;
  for (int c = 0x80; c < 0x100; ++c) all += static_cast<char>(c);
  const std::string line = Cp437ToUtf8(all, true);
  Utf8Decoder d;
  std::string back;
  for (const char b : line) back += Utf8ToCp437(d, std::string(1, b));  // one read per byte
  EXPECT_EQ(back, all);
  EXPECT_FALSE(d.Partway());
}

TEST(Utf8Decoder, HostileAndUnmappedInputGivesNoKeys) {
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"truncated, then ASCII", "\xE2\x95" "A", "A"},
      {"truncated by a new lead", "\xE2\xC3\xA9", "\x82"},
      {"overlong NUL", std::string("\xC0\x80", 2), ""},
      {"overlong slash, 2 bytes", "\xC0\xAF", ""},
      {"overlong, C1 lead", "\xC1\xBF", ""},
      {"overlong, 3 bytes", "\xE0\x80\x8D", ""},
      {"overlong, 3 bytes high", "\xE0\x9F\xBF" "z", "z"},
      {"overlong, 4 bytes", "\xF0\x80\x80\x9B", ""},
      {"surrogate", "\xED\xA0\x80", ""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", ""},
      {"F5 and up", "\xF5\x80\x80\x80\xFE\xFF", ""},
      {"lone continuations", "\x80\xBF" "B\x9B", "B"},
      {"too many continuations", "\xC3\xA9\xA9", "\x82"},
      {"4-byte character", "\xF0\x9F\x98\x80" "C", "C"},
      {"no CP437 form", "\xE2\x82\xAC", ""},
      {"glyph of CR is no Enter", "\xE2\x99\xAA", ""},
      {"glyph of ESC is no Escape", "\xE2\x86\x90", ""},
      {"glyph of DEL", "\xE2\x8C\x82", ""},
      {"CP437 letters", "Jos\xC3\xA9 \xC3\x9C", "Jos\x82 \x9A"},
  };
  for (const auto& c : cases) {
    Utf8Decoder d;
    EXPECT_EQ(Utf8ToCp437(d, c.bytes), c.keys) << c.what;
  }
}

// Names as a UTF-8 terminal types them: a letter CP437 has stays itself, one
// it lacks becomes its plain letter, and what is no letter CP437 has goes.
TEST(Utf8Decoder, LettersWithoutACp437FormBecomeTheirPlainLetter) {
  const struct {
    const char* typed;
    std::string keys;
  } cases[] = {
      {"\xC5\x81ukasz", "Lukasz"},                  // Ł
      {"\xC5\xBB\xC3\xB3\xC5\x82w", "Z\xA2lw"},      // Żółw: ó is in CP437
      {"Mu\xC3\xB1oz", "Mu\xA4oz"},                 // ñ stays ñ
      {"S\xC3\xB8ren \xC3\x98", "Soren O"},          // ø, Ø
      {"Nguy\xE1\xBB\x85n", "Nguyen"},              // ễ
      {"\xC4\x8C" "ech \xC5\x92uvre", "Cech Ouvre"},  // Č, Œ
      {"\xE2\x82\xAC" "100 \xCE\xA9", "100 \xEA"}, // € goes; Ω is in CP437
      {"\xD0\x96", ""},                               // Ж: no plain letter
  };
  for (const auto& c : cases) {
    Utf8Decoder d;
    EXPECT_EQ(Utf8ToCp437(d, c.typed), c.keys) << c.typed;
  }
}

// Every sequence of up to three bytes: the only keys below 128 but letters
// (the plain letter of one CP437 lacks) are the plain ASCII bytes that were
// typed, in order. So no malformed input turns into a control, an Escape or
// an Enter.
TEST(Utf8Decoder, NoSequenceMakesAControlKey) {
  Utf8Decoder d;
  std::string bytes(3, '\0'), ascii, low;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 256; ++c) {
        bytes[0] = static_cast<char>(a);
        bytes[1] = static_cast<char>(b);
        bytes[2] = static_cast<char>(c);
        d.Reset();
        ascii.clear();
        low.clear();
        auto letter = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z'); };
        for (const char x : bytes) {
          if (static_cast<uint8_t>(x) < 0x80 && !letter(x)) ascii += x;
        }
        for (const char k : Utf8ToCp437(d, bytes)) {
          if (static_cast<uint8_t>(k) < 0x80 && !letter(k)) low += k;
        }
        if (low != ascii) {
          ADD_FAILURE() << a << " " << b << " " << c;
          return;
        }
      }
    }
  }
}

}  // namespace
