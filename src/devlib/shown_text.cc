// The one shower of control bytes (declared in devlib/text.h): what reaches a
// terminal or a log from outside, with nothing in it a terminal acts on. A
// file of its own, needing nothing else of the device layer, so the logs
// below the files and the console can use it.
#include "devlib/text.h"

#include <string>

namespace {


void AppendHexByte(std::string* out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 15];
}

void AppendCaret(std::string* out, unsigned char byte) {
  *out += '^';
  *out += byte == 127 ? '?' : static_cast<char>(byte + 64);
}

}  // namespace

size_t Utf8SequenceAt(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead >= 0xF5) n = 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  const unsigned char second = at(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return n;
}

std::string ShownCp437Text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      AppendCaret(&out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

std::string ShownText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) {
      AppendCaret(&out, byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    const size_t n = Utf8SequenceAt(text, i);
    if (n == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // U+0080-U+009F: a C1 control as a UTF-8 terminal takes it.
      AppendHexByte(&out, byte);
      AppendHexByte(&out, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else if (n > 0) {
      out.append(text, i, n);
      i += n;
    } else {
      if (byte < 0xA0) {
        AppendHexByte(&out, byte);
      } else {
        out += text[i];
      }
      ++i;
    }
  }
  return out;
}
