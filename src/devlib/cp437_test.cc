#include "devlib/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437Glyphs, TableAndReverse) {
  const struct {
    uint8_t cp437;
    char32_t unicode;
  } cases[] = {
      {0x00, U' '},     {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x1B, U'\u2190'}, {0x41, U'A'},
      {0x7E, U'~'},     {0x7F, U'\u2302'}, {0x81, U'\u00FC'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.cp437), c.unicode) << int(c.cp437);
    if (c.cp437 != 0) {
      EXPECT_EQ(UnicodeToCp437(c.unicode), c.cp437) << int(c.cp437);
    }
  }
  // Every character has its own glyph, and each one maps back.
  for (int c = 1; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c) << c;
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not in CP437
  EXPECT_EQ(UnicodeToCp437(0), -1);
}

}  // namespace
