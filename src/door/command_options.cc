// The command-line option table and the search that runs it.
#include "door/command_options.h"

#include <algorithm>

#include "devlib/line_address.h"
#include "devlib/serial.h"
#include "devlib/text.h"
#include "records/door_config.h"
#include "door/drop_frame.h"

namespace {

// What a cut leaves in place of the letters it took: positions stay, so the
// words as written still line up with the words in capitals, and a word
// that was taken only in part is still seen.
constexpr char kCut = '\x01';

// The limit of six digits keeps std::stoi in TakeSocket within range; an empty value fails too.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 6 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// CONNECT=port, CONNECT=host:port or CONNECT=/path/to/unix.socket as a line
// setting; "" when it names none of them.
std::string ConnectSetting(const std::string& target) {
  if (target.starts_with('/')) return "unix:" + target;
  if (AllDigits(target)) return "tcp:127.0.0.1:" + target;
  // Splitting at the last colon lets the host part contain colons itself; colon > 0 requires a
  // host, so ":2323" names nothing.
  size_t colon = target.rfind(':');
  if (colon != std::string::npos && colon > 0 && AllDigits(target.substr(colon + 1)))
    return "tcp:" + target;
  return "";
}

// Cuts by length alone: written must begin with word, in capitals or not. The value keeps the case
// it was typed in, which paths need.
std::string ValueOf(const std::string& written, const char* word) {
  return written.substr(std::char_traits<char>::length(word));
}

// The Take functions share one contract: w is the matched text as typed, results go to doorConfig
// or words, and false with *err set ends the reading of options. A length of 5 here is "DROP="
// with no value.
bool TakeDrop(const std::string& w, OptionWords*, std::string* err) {
  if (w.size() == 5) {
    *err = "DROP= names no drop file!";
    return false;
  }
  doorConfig.dropFilePath = ValueOf(w, "DROP=");
  doorConfig.dropPathFromOption = true;
  return true;
}

bool TakeSettings(const std::string& w, OptionWords* words, std::string* err) {
  return SettingsPathOfWord(w, &words->settingsPath, err);
}

bool TakeLog(const std::string& w, OptionWords* words, std::string* err) {
  if (w.size() == 4) {
    *err = "LOG= names no file!";
    return false;
  }
  words->logPath = ValueOf(w, "LOG=");
  return true;
}

// Line options are collected in words->lines instead of overwriting one another, so a command line
// with several leaves them all there, in table order.
bool TakeStdio(const std::string&, OptionWords* words, std::string*) {
  words->lines.push_back("stdio");
  return true;
}

bool TakeSocket(const std::string& w, OptionWords* words, std::string* err) {
  std::string value = ValueOf(w, "SOCKET=");
  if (!AllDigits(value)) {
    *err = w + " names no descriptor number!";
    return false;
  }
  // Going through a number drops leading zeros: "SOCKET=007" gives "fd:7".
  words->lines.push_back("fd:" + std::to_string(std::stoi(value)));
  return true;
}

bool TakeConnect(const std::string& w, OptionWords* words, std::string* err) {
  std::string setting = ConnectSetting(ValueOf(w, "CONNECT="));
  if (setting.empty()) {
    *err = w + " names no port, host:port or socket path!";
    return false;
  }
  if (!LineAddressUsable(ParseLineAddress(setting))) {
    *err = w + ": a port is 1 to 65535!";
    return false;
  }
  words->lines.push_back(setting);
  return true;
}

// The assignment is also the return value, so setting the flag reports success.
bool TakeTelnet(const std::string&, OptionWords* words, std::string*) { return words->telnet = true; }
bool TakeRaw(const std::string&, OptionWords* words, std::string*) { return words->raw = true; }
bool TakeDoor32(const std::string&, OptionWords* words, std::string*) { return words->door32 = true; }
bool TakeRealName(const std::string&, OptionWords*, std::string*) {
  return doorConfig.realNameOption = true;
}

// The whole word is stored, prefix included, because OpenCommPort removes the first four
// characters itself.
bool TakeIrq(const std::string& w, OptionWords*, std::string*) {
  doorConfig.irqOption = UpperCase(w);
  return true;
}

// Stored with its prefix as well; OpenCommPort removes the five characters of "ADDR=" and needs
// the "&H" that follows to read the number as hexadecimal.
bool TakeAddress(const std::string& w, OptionWords*, std::string*) {
  doorConfig.addressOption = UpperCase(w);
  return true;
}

// Acts on the serial driver at once; there is no field to apply later.
bool TakePs2(const std::string&, OptionWords*, std::string*) {
  ComUsePs2Addresses();
  return true;
}

// 0 means no lock, since OpenCommPort replaces the caller's rate only when this is nonzero.
bool TakeLocked(const std::string& w, OptionWords*, std::string*) {
  doorConfig.lockedRate = WholeNumber(TextValue(ValueOf(w, "LOCKED:")));
  return true;
}

// Several rows share this function, and the last one to match in table order wins: with both LOCAL
// and DOORSYS given, the type is DOORSYS whichever was typed first.
bool TakeDropType(const std::string& w, OptionWords* words, std::string*) {
  words->dropType = UpperCase(w);
  return true;
}

bool TakeNetwork(const std::string&, OptionWords* words, std::string*) { return words->network = true; }

// The door's own valued words (not IRQ=, ADDR=&H and LOCKED:, whose empty
// value has always meant "not given") stop the start on an empty value, each
// with what the value should have named.
bool TakeCharset(const std::string& w, OptionWords* words, std::string* err) {
  if (w.size() == 8) {
    *err = "CHARSET= names no character set (CP437, UTF-8 or AUTO)!";
    return false;
  }
  words->charset = UpperCase(ValueOf(w, "CHARSET="));
  return true;
}

bool TakeClear(const std::string& w, OptionWords* words, std::string* err) {
  if (w.size() == 4) {
    *err = "CLS= names no way of clearing (ANSI or FF)!";
    return false;
  }
  words->clear = UpperCase(ValueOf(w, "CLS="));
  return true;
}

bool TakeUtf8(const std::string&, OptionWords* words, std::string*) { return words->utf8Word = true; }

// Whole-word options first, so that a path such as DROP=/bbs/LOCAL/door.sys
// is gone before the letters of the older options are looked for anywhere.
// The older options follow in the order the door has always cut them.
const std::vector<OptionRow> kTable = {
    {"DROP=", OptionMatch::kValued, false, TakeDrop},
    {"INI=", OptionMatch::kValued, false, TakeSettings},
    {"LOG=", OptionMatch::kValued, false, TakeLog},
    {"STDIO", OptionMatch::kWord, true, TakeStdio},
    {"SOCKET=", OptionMatch::kValued, true, TakeSocket},
    {"CONNECT=", OptionMatch::kValued, true, TakeConnect},
    {"TELNET", OptionMatch::kWord, false, TakeTelnet},
    {"RAW", OptionMatch::kWord, false, TakeRaw},
    {"REALNAME", OptionMatch::kWord, false, TakeRealName},
    {"DOOR32", OptionMatch::kWord, false, TakeDoor32},
    {"BBSDEV", OptionMatch::kWord, false, TakeDropType},
    {"IRQ=", OptionMatch::kToBlank, false, TakeIrq},
    {"ADDR=&H", OptionMatch::kToBlank, false, TakeAddress},
    {"PS2", OptionMatch::kAnywhere, false, TakePs2},
    {"LOCKED:", OptionMatch::kToBlank, false, TakeLocked},
    {"LOCAL", OptionMatch::kAnywhere, false, TakeDropType},
    {"PCB121", OptionMatch::kAnywhere, false, TakeDropType},
    {"PCB122", OptionMatch::kAnywhere, false, TakeDropType},
    {"DOORSYS", OptionMatch::kAnywhere, false, TakeDropType},
    {"RBBS", OptionMatch::kAnywhere, false, TakeDropType},
    {"WILDCAT", OptionMatch::kAnywhere, false, TakeDropType},
    {"NETWORK", OptionMatch::kAnywhere, false, TakeNetwork},
    {"CHARSET=", OptionMatch::kToBlank, false, TakeCharset},
    {"UTF8", OptionMatch::kAnywhere, false, TakeUtf8},
    {"CLS=", OptionMatch::kValued, false, TakeClear},
};

// LOCKED: counts through its colon. ADDR=&H ends in neither mark, so NearestOption treats it as a
// plain word.
bool Valued(const std::string& word) { return word.ends_with('=') || word.ends_with(':'); }

// Where the row's word is in rest: [*at, *end), or false.
bool FindRow(const std::string& rest, const OptionRow& row, size_t* at, size_t* end) {
  const std::string word = row.word;
  // These two kinds match inside a word as well. In "XLOCALY" the row LOCAL takes positions 1 to 5
  // and leaves X and Y behind; a kToBlank row takes everything up to the next blank. When no blank
  // follows, find gives npos and std::min turns it into the end of the text.
  if (row.match == OptionMatch::kAnywhere || row.match == OptionMatch::kToBlank) {
    *at = rest.find(word);
    if (*at == std::string::npos) return false;
    *end = row.match == OptionMatch::kAnywhere ? *at + word.size() : std::min(rest.find(' ', *at), rest.size());
    return true;
  }
  // The other kinds look at one blank-separated word at a time: kValued wants it to begin with the
  // row's word, kWord wants it equal. Doubled blanks give an empty candidate, which matches no
  // row.
  for (size_t start = 0; start < rest.size();) {
    size_t stop = std::min(rest.find(' ', start), rest.size());
    std::string candidate = rest.substr(start, stop - start);
    if (row.match == OptionMatch::kValued ? candidate.starts_with(word) : candidate == word) {
      *at = start;
      *end = stop;
      return true;
    }
    start = stop + 1;
  }
  return false;
}

// Optimal string alignment distance: a swap of two neighbours counts one.
size_t Distance(const std::string& a, const std::string& b) {
  // d[i][j] is the cost of turning the first i letters of a into the first j of b; the first row
  // and column are pure insertions and deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Without this step "LCOAL" would be 2 away from "LOCAL"; the swap makes it 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The word's name without its value: CHARSETS=UTF8 compares as CHARSETS.
std::string Stem(const std::string& word) {
  size_t mark = word.find_first_of("=:");
  return mark == std::string::npos ? word : word.substr(0, mark);
}

// rest and written must have equal length, because the positions of a word found in one are used
// to cut it out of the other.
void NoteLeftOver(const std::string& rest, const std::string& written, OptionWords* words) {
  for (size_t start = 0; start < rest.size();) {
    size_t stop = std::min(rest.find(' ', start), rest.size());
    std::string word = rest.substr(start, stop - start);
    // A word made up of kCut alone was fully taken, and an empty one passes the same test; both
    // are skipped. For "LOCALX" an X remains, so the whole word is reported as typed.
    if (word.find_first_not_of(kCut) != std::string::npos) {
      std::string asWritten = written.substr(start, stop - start);
      bool line = false;
      std::string nearest = NearestOption(asWritten, &line);
      std::string text = "unknown option " + ShownText(asWritten);
      if (!nearest.empty()) text += " (did you mean " + nearest + "?)";
      words->notices.push_back(text);
      // Only the first misspelled line option is kept here, though each leftover word gets its own
      // notice. OpenCommPort may later refuse to open the port because of it.
      if (line && words->misspelledLine.empty()) words->misspelledLine = text;
    }
    start = stop + 1;
  }
}

// The row's word given again after the one taken: each further whole word
// that is the row's (a valued word with any value) is cut, and one notice
// says that the first counts (as it always has: the search takes the first).
void CutRepeats(const OptionRow& row, const std::string& taken, std::string* left, OptionWords* words) {
  const std::string word = row.word;
  const bool valued = Valued(word);
  int times = 1;
  for (size_t start = 0; start < left->size();) {
    size_t stop = std::min(left->find(' ', start), left->size());
    std::string candidate = left->substr(start, stop - start);
    if (valued ? candidate.starts_with(word) : candidate == word) {
      ++times;
      std::fill(left->begin() + static_cast<long>(start), left->begin() + static_cast<long>(stop), kCut);
    }
    start = stop + 1;
  }
  if (times == 1) return;
  const std::string given = times == 2 ? "twice" : std::to_string(times) + " times";
  const std::string value = ShownText(taken.substr(std::min(taken.size(), word.size())));
  std::string text = word + " is given " + given + "; ";
  if (!valued) {
    text += "it counts once";
  } else {
    text += value.empty() ? "the first, without a value, counts" : "the first, " + value + ", counts";
  }
  words->notices.push_back(text);
}

}  // namespace

const std::vector<OptionRow>& OptionTable() { return kTable; }

// Compares names without values and returns "" when nothing is close enough. *line is written only
// when a row fits, so the caller must set it beforehand; line itself may be null.
std::string NearestOption(const std::string& word, bool* line) {
  std::string best;
  size_t bestDistance = 0;
  const std::string stem = UpperCase(Stem(word));
  // The value keeps its mark, as in "=UTF8", so it can be joined to the corrected name.
  const std::string value = word.substr(Stem(word).size());
  for (const OptionRow& row : kTable) {
    bool valued = Valued(row.word);
    std::string known = Stem(row.word);
    size_t d = Distance(stem, known);
    // Names of up to four letters allow one edit, longer ones two; with two, short names would fit
    // almost any short word.
    size_t allowed = known.size() <= 4 ? 1 : 2;
    // Valued rows stay in at distance 0: "CONNECT" without its mark is answered with
    // "CONNECT=...".
    if (d == 0 && !valued) continue;  // the word itself, taken in part only
    // Strictly smaller, so on a tie the earlier table row stays.
    if (d <= allowed && (best.empty() || d < bestDistance)) {
      // "CHARSETS=UTF8" gives "CHARSET=UTF8" and "SOKCET" gives "SOCKET=..."; for a plain word, a
      // typed value is dropped.
      best = !valued ? std::string(row.word) : value.empty() ? std::string(row.word) + "..." : known + value;
      bestDistance = d;
      if (line) *line = row.namesLine;
    }
  }
  return best;
}

bool ReadOptionWords(const std::string& rest, const std::string& written, OptionWords* words,
                     std::string* err) {
  std::string left = rest;
  for (const OptionRow& row : kTable) {
    size_t at = 0, end = 0;
    if (!FindRow(left, row, &at, &end)) continue;
    const std::string taken = written.substr(at, end - at);
    if (!row.take(taken, words, err)) return false;
    std::fill(left.begin() + static_cast<long>(at), left.begin() + static_cast<long>(end), kCut);
    CutRepeats(row, taken, &left, words);
  }
  NoteLeftOver(left, written, words);
  if (!words->lines.empty()) words->misspelledLine.clear();
  return true;
}

bool SettingsPathOfWord(const std::string& written, std::string* path, std::string* err) {
  if (written.size() == 4) {
    *err = "INI= names no settings file!";
    return false;
  }
  *path = ValueOf(written, "INI=");
  return true;
}
