#include "devlib/keys.h"

#include <array>

#include "devlib/console_render.h"
#include "devlib/letter_fold.h"

namespace {

constexpr char kEsc = '\x1B';

// Sequences after ESC with fixed meanings (xterm, vt100/vt220, rxvt and the
// Linux console). Modifier parameters ("1;5", ";2") are stripped before the
// lookup and handled for the function keys.
// The bytes are held in the table itself, not pointed at: a table of
// pointers is patched at every start and takes a private page in each
// process, a table without them stays shared with every other node.
struct Sequence {
  char bytes[5];
  int scan;
};
constexpr int kScanF11 = 133;
constexpr Sequence kSequences[] = {
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},    // arrows
    {"OA", 72},   {"OB", 80},   {"OC", 77},   {"OD", 75},    // arrows, application mode
    {"[H", 71},   {"[F", 79},   {"OH", 71},   {"OF", 79},    // Home End (xterm)
    {"[1~", 71},  {"[4~", 79},  {"[7~", 71},  {"[8~", 79},   // Home End (vt220, rxvt)
    {"[2~", 82},  {"[3~", 83},  {"[5~", 73},  {"[6~", 81},   // Ins Del PgUp PgDn
    {"OP", 59},   {"OQ", 60},   {"OR", 61},   {"OS", 62},    // F1-F4 (xterm, vt100)
    {"[P", 59},   {"[Q", 60},   {"[R", 61},   {"[S", 62},    // F1-F4 with modifiers
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62},  // F1-F4 (vt220, rxvt)
    {"[[A", 59},  {"[[B", 60},  {"[[C", 61},  {"[[D", 62},   // F1-F5 (Linux console)
    {"[[E", 63},  {"[15~", 63}, {"[17~", 64}, {"[18~", 65},  // F5-F7
    {"[19~", 66}, {"[20~", 67}, {"[21~", 68},                // F8-F10
    {"[23~", 133}, {"[24~", 134},                            // F11 F12
    {"[Z", 15},                                              // Shift-Tab
    {"OM", -13},                                             // keypad Enter
};

// The scan codes of the letter keys, a to z.
constexpr std::array<int, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The PC's scan code for a function key with Shift, Ctrl or Alt held.
int ModifiedFunctionKey(int scan, int modifier) {
  const int bits = modifier - 1;  // xterm: 1 Shift, 2 Alt, 4 Ctrl
  if (bits <= 0) return scan;
  if (scan >= kScanF1 && scan < kScanF1 + 10) {
    const int n = scan - kScanF1;
    if (bits & 4) return 94 + n;
    if (bits & 2) return 104 + n;
    return 84 + n;
  }
  if (scan == kScanF11 || scan == kScanF11 + 1) {
    const int n = scan - kScanF11;
    if (bits & 4) return 137 + n;
    if (bits & 2) return 139 + n;
    return 135 + n;
  }
  return scan;
}

DecodedKey Key(size_t used, std::string key) { return DecodedKey{KeyDecode::kKey, used, std::move(key)}; }
DecodedKey Ignored(size_t used) { return DecodedKey{KeyDecode::kIgnored, used, {}}; }
DecodedKey Incomplete() { return DecodedKey{KeyDecode::kIncomplete, 0, {}}; }

int LookUp(std::string_view s) {
  for (const Sequence& q : kSequences)
    if (std::string_view(q.bytes) == s) return q.scan;
  return 0;
}

DecodedKey FromScan(size_t used, int scan) {
  if (scan < 0) return Key(used, std::string(1, static_cast<char>(-scan)));
  if (scan == 0) return Ignored(used);
  return Key(used, ExtendedKey(scan));
}

// A control sequence: ESC "[" or ESC "O", parameters, intermediates, final.
// Returns 0 when the bytes end before the final character.
size_t SequenceLength(std::string_view b) {
  size_t i = 2;
  if (b[1] == '[' && b.size() > 2 && b[2] == '[') return b.size() > 3 ? 4 : 0;  // Linux console
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return 0;
  return i + 1;
}

DecodedKey DecodeSequence(std::string_view b, size_t length) {
  std::string_view body = b.substr(1, length - 1);  // "[1;5A"
  if (body.size() > 2 && body[1] == '[') return FromScan(length, LookUp(body));
  const char final = body.back();
  std::string_view params = body.substr(1, body.size() - 2);
  if (params.find_first_not_of("0123456789;") != std::string_view::npos) return Ignored(length);
  // Split "n;m": n the key number (absent for letters), m the modifier.
  std::string_view number = params;
  int modifier = 1;
  if (size_t semi = params.find(';'); semi != std::string_view::npos) {
    number = params.substr(0, semi);
    modifier = 0;
    for (char d : params.substr(semi + 1)) {
      if (d == ';' || modifier > 99) break;
      modifier = modifier * 10 + (d - '0');
    }
  }
  if (final != '~' && number == "1") number = {};  // "[1;5A" is "[A" with Ctrl
  std::string plain;
  plain += body[0];
  plain += number;
  plain += final;
  const int scan = LookUp(plain);
  if (scan <= 0) return FromScan(length, scan);
  return FromScan(length, ModifiedFunctionKey(scan, modifier));
}

DecodedKey AfterEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? Key(1, std::string(1, kEsc)) : Incomplete();
  const unsigned char c = static_cast<unsigned char>(b[1]);
  if (c == '[' || c == 'O') {
    const size_t length = SequenceLength(b);
    if (length == 0) return final ? Key(1, std::string(1, kEsc)) : Incomplete();
    return DecodeSequence(b, length);
  }
  // Meta sends ESC before the key: Alt with a letter or a digit.
  if (c >= 'a' && c <= 'z') return Key(2, ExtendedKey(kLetterScan[c - 'a']));
  if (c >= 'A' && c <= 'Z') return Key(2, ExtendedKey(kLetterScan[c - 'A']));
  if (c >= '1' && c <= '9') return Key(2, ExtendedKey(120 + (c - '1')));
  if (c == '0') return Key(2, ExtendedKey(129));
  return Key(1, std::string(1, kEsc));
}

// The length of the UTF-8 sequence a lead byte starts, 0 when invalid.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

DecodedKey DecodeUtf8(std::string_view b, bool final) {
  const unsigned char lead = static_cast<unsigned char>(b[0]);
  const size_t length = Utf8Length(lead);
  if (length == 0) return Ignored(1);
  char32_t u = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return final ? Ignored(i) : Incomplete();
    const unsigned char cont = static_cast<unsigned char>(b[i]);
    if ((cont & 0xC0) != 0x80) return Ignored(i);
    u = (u << 6) | (cont & 0x3F);
  }
  const int cp = NearestCp437Letter(u);
  if (cp < 0) return Ignored(length);
  return Key(length, std::string(1, static_cast<char>(cp)));
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool final, bool utf8) {
  if (bytes.empty()) return Incomplete();
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) return AfterEscape(bytes, final);
  if (c == 127 || c == 8) return Key(1, "\b");
  if (c == 0) return Key(1, ExtendedKey(3));  // Ctrl-@, as the PC reports it
  if (c < 0x80 || !utf8) return Key(1, std::string(1, static_cast<char>(c)));
  return DecodeUtf8(bytes, final);
}
