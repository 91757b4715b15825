#include "termio/plain_text.h"

#include "devlib/key_path.h"
#include "records/kit_state.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool Printable(char c) { return c >= ' ' && c <= '~'; }

// Past an ANSI sequence that starts at `at` (an ESC): its parameters and its
// final byte, or the one character after the ESC for any other escape.
size_t PastEscape(const std::string& text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size()) return i;
  if (text[i] != '[') return i + 1;
  ++i;
  while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
  return i < text.size() ? i + 1 : i;
}

// The plain letters of a CP437 letter with an accent (0x80 to 0xA5, and
// sharp s), so that a name keeps its shape in ASCII; empty for a graphic.
const char* PlainLetters(unsigned char c) {
  static const char kLetters[][3] = {
      "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",   // 0x80
      "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "", "", "", "", "",     // 0x90
      "a", "i", "o", "u", "n", "N"};                                                  // 0xA0
  if (c == 0xE1) return "ss";
  if (c < 0x80 || c > 0xA5) return "";
  return kLetters[c - 0x80];
}

}  // namespace

KEY_PATH bool PlainText() { return outputState.plainText; }

void SetPlainText(bool on) { outputState.plainText = on; }

std::string PlainBytes(const std::string& kitText, int* column) {
  std::string out;
  out.reserve(kitText.size());
  for (size_t i = 0; i < kitText.size();) {
    const char c = kitText[i];
    if (c == kEsc) {
      i = PastEscape(kitText, i);
      continue;
    }
    ++i;
    if (c == kCr || c == kLf) {
      out += c;
      *column = 0;
      continue;
    }
    const char one[] = {c, '\0'};
    for (const char* p = Printable(c) ? one : PlainLetters(static_cast<unsigned char>(c)); *p; ++p) {
      if (*column >= kPlainLineWidth) {
        out += "\r\n";
        *column = 0;
      }
      out += *p;
      ++*column;
    }
  }
  return out;
}

std::string PlainLocalText(const std::string& kitText) {
  std::string out;
  out.reserve(kitText.size());
  for (char c : kitText) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += PlainLetters(static_cast<unsigned char>(c));
    }
  }
  return out;
}
