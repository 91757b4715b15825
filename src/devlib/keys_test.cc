#include "devlib/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devlib/console.h"

namespace {

// Decodes a whole input the way the console does: complete keys first, and
// once the bytes have stopped, whatever is left as typed.
std::vector<std::string> DecodeAll(std::string bytes, bool utf8 = true) {
  std::vector<std::string> keys;
  while (!bytes.empty()) {
    DecodedKey d = DecodeKey(bytes, false, utf8);
    if (d.kind == KeyDecode::kIncomplete) d = DecodeKey(bytes, true, utf8);
    EXPECT_NE(d.kind, KeyDecode::kIncomplete);
    EXPECT_GT(d.used, 0u);
    if (d.used == 0) break;
    if (d.kind == KeyDecode::kKey) keys.push_back(d.key);
    bytes.erase(0, d.used);
  }
  return keys;
}

std::string X(int scan) { return ExtendedKey(scan); }

TEST(KeyDecoding, TerminalSequencesToPcKeys) {
  const struct {
    const char* name;
    std::string bytes;
    std::string key;
  } cases[] = {
      {"letter", "a", "a"},
      {"enter", "\r", "\r"},
      {"delete as backspace", "\x7F", "\b"},
      {"ctrl-h backspace", "\b", "\b"},
      {"tab", "\t", "\t"},
      {"ctrl-c is a character", "\x03", "\x03"},
      {"ctrl-space", std::string(1, '\0'), X(3)},
      {"utf-8 u-umlaut", "\xC3\xBC", "\x81"},
      {"utf-8 pound", "\xC2\xA3", "\x9C"},
      {"utf-8 full block", "\xE2\x96\x88", "\xDB"},
      // xterm
      {"xterm F1", "\x1BOP", X(59)},
      {"xterm F4", "\x1BOS", X(62)},
      {"xterm F5", "\x1B[15~", X(63)},
      {"xterm F7", "\x1B[18~", X(65)},
      {"xterm F8", "\x1B[19~", X(66)},
      {"xterm F10", "\x1B[21~", X(68)},
      {"xterm up", "\x1B[A", X(72)},
      {"xterm down", "\x1B[B", X(80)},
      {"xterm right", "\x1B[C", X(77)},
      {"xterm left", "\x1B[D", X(75)},
      {"xterm home", "\x1B[H", X(71)},
      {"xterm end", "\x1B[F", X(79)},
      {"application up", "\x1BOA", X(72)},
      {"application home", "\x1BOH", X(71)},
      {"keypad enter", "\x1BOM", "\r"},
      // vt220 / rxvt
      {"vt220 F1", "\x1B[11~", X(59)},
      {"vt220 F3", "\x1B[13~", X(61)},
      {"vt220 home", "\x1B[1~", X(71)},
      {"vt220 end", "\x1B[4~", X(79)},
      {"rxvt home", "\x1B[7~", X(71)},
      {"rxvt end", "\x1B[8~", X(79)},
      {"insert", "\x1B[2~", X(82)},
      {"delete", "\x1B[3~", X(83)},
      {"page up", "\x1B[5~", X(73)},
      {"page down", "\x1B[6~", X(81)},
      // Linux console
      {"linux F1", "\x1B[[A", X(59)},
      {"linux F5", "\x1B[[E", X(63)},
      // modifiers
      {"ctrl-right is right", "\x1B[1;5C", X(77)},
      {"shift-F1", "\x1B[1;2P", X(84)},
      {"shift-F8", "\x1B[19;2~", X(91)},
      {"ctrl-F5", "\x1B[15;5~", X(98)},
      {"alt-F10", "\x1B[21;3~", X(113)},
      {"F11", "\x1B[23~", X(133)},
      {"shift-tab", "\x1B[Z", X(15)},
      // meta sends escape
      {"alt-x", "\x1Bx", X(45)},
      {"alt-n", "\x1Bn", X(49)},
      {"alt-shift-x", "\x1BX", X(45)},
      {"alt-q", "\x1Bq", X(16)},
      {"alt-m", "\x1Bm", X(50)},
      {"alt-1", "\x1B" "1", X(120)},
      {"alt-0", "\x1B" "0", X(129)},
      {"lone escape", "\x1B", "\x1B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), std::vector<std::string>{c.key}) << c.name;
  }
}

TEST(KeyDecoding, StreamsOfKeys) {
  EXPECT_EQ(DecodeAll("ab\x1B[Ac"), (std::vector<std::string>{"a", "b", X(72), "c"}));
  EXPECT_EQ(DecodeAll("\x1B\x1B[B"), (std::vector<std::string>{"\x1B", X(80)}));
  EXPECT_EQ(DecodeAll("\x1B\r"), (std::vector<std::string>{"\x1B", "\r"}));
  // Unknown sequences (bracketed paste, odd reports) vanish whole.
  EXPECT_EQ(DecodeAll("\x1B[200~hi\x1B[201~"), (std::vector<std::string>{"h", "i"}));
  EXPECT_EQ(DecodeAll("\x1B[?1;2c" "z"), (std::vector<std::string>{"z"}));
  // Characters CP437 lacks and broken UTF-8 are dropped, but a letter it
  // lacks is typed as its plain letter (the sysop's name at the local log-in).
  EXPECT_EQ(DecodeAll("\xE2\x82\xAC" "a\xFF" "b\xC3" "c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(DecodeAll("\xC5\x81u\xC3\xB1"), (std::vector<std::string>{"L", "u", "\xA4"}));
  // A terminal that is not UTF-8 passes high bytes as they come.
  EXPECT_EQ(DecodeAll("\x81", false), (std::vector<std::string>{"\x81"}));
}

TEST(KeyDecoding, PartialSequencesWaitForTheRest) {
  for (std::string partial : {"\x1B", "\x1B[", "\x1B[1", "\x1B[1;5", "\x1BO", "\x1B[[", "\xE2\x96"}) {
    EXPECT_EQ(DecodeKey(partial, false, true).kind, KeyDecode::kIncomplete) << partial.substr(1);
  }
  // Once the bytes stop, an ESC that began nothing is the Escape key.
  DecodedKey d = DecodeKey("\x1B[", true, true);
  EXPECT_EQ(d.kind, KeyDecode::kKey);
  EXPECT_EQ(d.key, "\x1B");
  EXPECT_EQ(d.used, 1u);
}

}  // namespace
