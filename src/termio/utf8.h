// UTF-8 on the caller's line: the kit's CP437 text in the UTF-8 form of its
// glyphs, and what a UTF-8 terminal types back as CP437 keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes a UTF-8 terminal needs for CP437 text: every character as its
// glyph's UTF-8 form, except the controls, which stay what they are (NUL to
// 31 but the form feed, and 127), and the form feed, which such terminals take
// for a line feed: it becomes the ANSI clear, ESC [ 2 J ESC [ H, when
// `ansiClear` is set.
std::string Cp437ToUtf8(std::string_view text, bool ansiClear);
inline constexpr char kAnsiClearSequence[] = "\x1B[2J\x1B[H";
// How many characters UTF-8 text holds (its bytes but the continuations).
size_t Utf8Characters(std::string_view text);

// Decodes a caller's UTF-8 byte by byte; a sequence may arrive split over any
// number of reads. Plain ASCII passes as it is. A complete character becomes
// its CP437 byte when it has one from 128 up; a character without one, and a
// glyph whose CP437 byte is a control (a typed arrow glyph is not an Escape),
// gives nothing. So do malformed bytes: overlong forms, surrogates, values
// past U+10FFFF, a continuation byte without a lead, a lead cut short (the
// byte that cuts it is taken on its own).
class Utf8Decoder {
 public:
  // The CP437 key for one more byte, or -1 when there is none yet.
  int Feed(uint8_t byte);
  // True while a sequence is partway.
  bool Partway() const { return needed_ > 0; }
  void Reset() { needed_ = 0; }

 private:
  char32_t value_ = 0;
  int needed_ = 0;      // continuation bytes still to come
  uint8_t low_ = 0x80;  // the range the next continuation byte must be in
  uint8_t high_ = 0xBF;
};

// Every key the bytes give, in order (the decoder keeps a cut-off sequence
// for the next call).
std::string Utf8ToCp437(Utf8Decoder& decoder, std::string_view bytes);

// How many of the bytes, from the start, are well-formed UTF-8 (the whole
// size when all are): no overlong form, surrogate, value past U+10FFFF, stray
// continuation byte or sequence cut short.
size_t Utf8WellFormedPrefix(std::string_view bytes);
