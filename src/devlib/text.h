// Text helpers shared by every layer: numbers as the door prints and reads
// them, and a sequential text reader with the item rules of the door's files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devlib/files.h"

// The line end of every line the door writes, to a file, a caller or a screen.
constexpr char kCrLf[] = "\r\n";
// The Enter key, as either keyboard gives it.
constexpr char kEnter = '\r';

// " 45", "-3", " 2.5": a leading blank unless negative, no decimal point for
// whole numbers, a fraction in its shortest decimal form, no trailing blank.
std::string NumberText(double value);
// The number at the start of a text: blanks skipped, optional sign, digits
// with an optional decimal point; 0 when there is none.
double TextValue(const std::string& text);
// A number read into an integer field, kept whole when it does not fit 16
// bits and held to the 32-bit range.
int32_t WholeNumber(double value);
// Leading and trailing blanks removed.
// A number as the door writes it on a line of its files: its text and a
// blank after it.
std::string NumberLine(double value);
// The text with every control character (0-31 and 127) made a blank: one
// line, with nothing in it that a terminal would act on.
std::string BlankControls(std::string text);
// The text with every control character shown, so that bytes read from a
// file, a packet or a command line cannot move a terminal's cursor or set
// its title: C0 as ^X, DEL as ^?, and C1 as \xNN, whether it comes as one
// byte (0x80-0x9F, the 8-bit CSI and OSC) or as UTF-8 (C2 80-C2 9F, shown
// \xC2\xNN). Other UTF-8 and other high bytes stay as they are; a byte
// 0x80-0x9F inside a valid UTF-8 sequence is a letter's, not a control.
// (shown_text.cc, as is ShownCp437Text.)
std::string ShownText(const std::string& text);
// The same for a CP437 file of the door's (ERROR.LOG), where 0x80-0x9F are
// letters: C0 as ^X and DEL as ^?, every byte from 128 up kept.
std::string ShownCp437Text(const std::string& text);
// The length of the well-formed UTF-8 sequence of two to four bytes at
// text[i] (shortest form, no surrogate, at most U+10FFFF, not cut short by
// the end), 0 when there is none (shown_text.cc).
size_t Utf8SequenceAt(std::string_view text, size_t i);
std::string Trim(const std::string& text);
std::string TrimRight(const std::string& text);
// The text without its characters a..b (1-based, inclusive).
std::string RemoveRange(const std::string& text, int a, int b);
// Upper-cases a-z only.
char UpperChar(char c);
std::string UpperCase(const std::string& text);
// ASCII letters in small letters.
std::string LowerCase(std::string text);
// "1 result", "3 results": a count and its noun, plural by an s unless
// `plural` gives the word ("entries").
std::string Counted(size_t count, const std::string& noun, const std::string& plural = "");
// The words with one blank between each (a command tail from its words).
std::string JoinWords(const std::vector<std::string>& words);
// The lines of a text, their CR LF or LF ends taken off; a last line may lack
// its end.
std::vector<std::string> SplitLines(const std::string& contents);
// A text field of exactly n characters: blank-padded or cut on the right.
std::string FixedField(const std::string& text, size_t n);

// Reads a text file line by line or item by item. Lines end in CR LF or a bare
// LF; a last line without a line end is a line. A read past the end returns
// false: the input-past-end condition, for the caller to report.
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens the file (through ResolveName); false (with err) when it cannot
  // be read, is no regular file or holds more than maxBytes.
  bool Open(const std::string& name, std::string* err = nullptr, size_t maxBytes = kSmallFileLimit);
  // Reads from a text in memory instead (tests).
  void OpenText(std::string contents);
  void Close();
  bool IsOpen() const { return open_; }
  bool AtEnd() const;

  // Everything up to the line end, commas included.
  bool ReadLine(std::string* line);
  // A text item: leading blanks skipped; ends at a comma or the line end, or,
  // when it starts with a double quote, at the next double quote (dropped).
  // An unquoted text loses the blanks before its end.
  bool ReadItem(std::string* item);
  // A number item: leading blanks skipped; ends at a blank, a comma or the
  // line end; converted with TextValue.
  bool ReadItem(double* value);

 private:
  int Peek() const;
  int Get();
  void SkipItemEnd();
  std::string data_;
  size_t pos_ = 0;
  bool open_ = false;
};
