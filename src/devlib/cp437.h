// CP437, the door's character set: the block and box-drawing characters the
// screens are drawn with, by name (texts keep them as single bytes, as a PC
// would), and the one table between CP437 and Unicode, used by the local
// console and for callers whose terminal speaks UTF-8.
#pragma once

#include <cstdint>

// The glyph the PC shows for a CP437 character (NUL shows as a blank).
char32_t Cp437ToUnicode(uint8_t c);
// The CP437 character of a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t u);

namespace cp437 {

constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';
constexpr char kLowerHalfBlock = '\xDC';
constexpr char kLightShade = '\xB0';
constexpr char kMediumShade = '\xB1';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleBottomLeft = '\xC8';
constexpr char kDoubleBottomRight = '\xBC';

}  // namespace cp437
