#include "devlib/text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "devlib/files.h"
#include "devlib/key_path.h"
#include "devlib/rounding.h"

namespace {

constexpr char kDosEndOfFile = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Plain decimal text of a value given as the digits of %.Ne ("d.ddd" and an
// exponent), without an exponent and with a zero before the point.
std::string PlainDecimal(const std::string& mantissa, int exponent) {
  std::string digits;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int pointAt = exponent + 1;  // digits before the point
  std::string out;
  if (pointAt <= 0) {
    out = "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
  } else if (static_cast<size_t>(pointAt) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
  }
  return out;
}

}  // namespace

std::string NumberText(double value) {
  if (std::isnan(value)) return " 0";
  if (value == 0) return " 0";  // minus zero too
  std::string sign = value < 0 ? "-" : " ";
  double mag = std::fabs(value);
  char buf[512];
  if (std::isinf(mag)) mag = DBL_MAX;
  if (mag == std::floor(mag)) {
    // A whole number below 2^53 is exact as an integer: its digits are the
    // ones "%.0f" gives, without printf (scores and try numbers on every
    // board).
    if (mag < 9007199254740992.0) {
      char* end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(mag)).ptr;
      return sign + std::string(buf, end);
    }
    std::snprintf(buf, sizeof buf, "%.0f", mag);
    return sign + buf;
  }
  // The kit's numbers are single-precision reals: the shortest text that
  // reads back as the same float.
  float f = static_cast<float>(mag);
  if (f == std::floor(f)) {
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(f));
    return sign + buf;
  }
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f || precision == 9) {
      std::string text = buf;
      size_t e = text.find('e');
      int exponent = std::atoi(text.c_str() + e + 1);
      return sign + PlainDecimal(text.substr(0, e), exponent);
    }
  }
  return sign + "0";  // not reached
}

double TextValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  if (!digit) return 0;
  double v = std::strtod(number.c_str(), nullptr);
  if (std::isinf(v)) v = v < 0 ? -DBL_MAX : DBL_MAX;
  return v;
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) line += ' ';
    line += words[i];
  }
  return line;
}

std::string Trim(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = text.find_last_not_of(' ');
  return text.substr(a, b - a + 1);
}

std::string TrimRight(const std::string& text) {
  size_t b = text.find_last_not_of(' ');
  return b == std::string::npos ? "" : text.substr(0, b + 1);
}

std::string RemoveRange(const std::string& text, int a, int b) {
  std::string out;
  if (a > 1) out = text.substr(0, std::min(text.size(), static_cast<size_t>(a - 1)));
  if (b < 0) b = 0;
  if (static_cast<size_t>(b) < text.size()) out += text.substr(static_cast<size_t>(b));
  return out;
}

std::string NumberLine(double value) { return NumberText(value) + " "; }

std::string BlankControls(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == '\x7F') c = ' ';
  return text;
}

KEY_PATH char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

std::string FixedField(const std::string& text, size_t n) {
  std::string out = text.substr(0, std::min(n, text.size()));
  out.resize(n, ' ');
  return out;
}

// ---- TextReader ----

TextReader::~TextReader() { Close(); }

bool TextReader::Open(const std::string& name, std::string* err, size_t maxBytes) {
  Close();
  std::string contents;
  if (!ReadWholeFile(name, &contents, err, maxBytes)) return false;
  OpenText(std::move(contents));
  return true;
}

void TextReader::OpenText(std::string contents) {
  data_ = std::move(contents);
  // DOS editors end a text file with Ctrl-Z; it is no part of the text.
  while (!data_.empty() && data_.back() == kDosEndOfFile) data_.pop_back();
  pos_ = 0;
  open_ = true;
}

void TextReader::Close() {
  data_.clear();
  pos_ = 0;
  open_ = false;
}

bool TextReader::AtEnd() const { return pos_ >= data_.size(); }

int TextReader::Peek() const {
  return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1;
}

int TextReader::Get() {
  int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

namespace {
// A line end starts here: LF, or CR LF, or a CR that ends the file.
bool LineEndAt(const std::string& d, size_t p) {
  if (p >= d.size()) return false;
  if (d[p] == '\n') return true;
  return d[p] == '\r' && (p + 1 >= d.size() || d[p + 1] == '\n');
}
}  // namespace

// After an item: everything up to and including the comma that separates it
// from the next, or, when the line ends first, the line end.
void TextReader::SkipItemEnd() {
  while (!AtEnd()) {
    if (LineEndAt(data_, pos_)) {
      if (Get() == '\r') Get();
      return;
    }
    if (Get() == ',') return;
  }
}

bool TextReader::ReadLine(std::string* line) {
  if (!open_ || AtEnd()) return false;
  std::string out;
  while (!AtEnd() && !LineEndAt(data_, pos_)) out += static_cast<char>(Get());
  if (!AtEnd() && Get() == '\r') Get();
  if (line) *line = out;
  return true;
}

bool TextReader::ReadItem(std::string* item) {
  if (!open_ || AtEnd()) return false;
  while (!AtEnd() && IsBlank(data_[pos_])) Get();
  std::string out;
  if (Peek() == '"') {
    Get();
    while (!AtEnd() && Peek() != '"' && !LineEndAt(data_, pos_)) out += static_cast<char>(Get());
    if (Peek() == '"') Get();
    SkipItemEnd();
  } else {
    while (!AtEnd() && Peek() != ',' && !LineEndAt(data_, pos_)) out += static_cast<char>(Get());
    SkipItemEnd();
    // Blanks before the comma or line end are no part of an unquoted text
    // (a name or path followed by padding); quotes keep them.
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
  }
  if (item) *item = out;
  return true;
}

bool TextReader::ReadItem(double* value) {
  if (!open_ || AtEnd()) return false;
  while (!AtEnd() && IsBlank(data_[pos_])) Get();
  std::string token;
  while (!AtEnd() && !IsBlank(data_[pos_]) && Peek() != ',' && !LineEndAt(data_, pos_)) {
    token += static_cast<char>(Get());
  }
  // Blanks after a number separate it from the next one on the line; a comma
  // or the line end that follows them is consumed with it.
  while (!AtEnd() && IsBlank(data_[pos_])) Get();
  if (Peek() == ',') {
    Get();
  } else if (LineEndAt(data_, pos_)) {
    if (Get() == '\r') Get();
  }
  if (value) *value = TextValue(token);
  return true;
}

int32_t WholeNumber(double value) {
  if (std::isnan(value)) return 0;
  double rounded = RoundHalfEven(value);
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(rounded);
}

std::string Counted(size_t count, const std::string& noun, const std::string& plural) {
  return std::to_string(count) + " " + (count == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
