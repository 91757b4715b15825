#include "termio/display.h"

#include <sys/stat.h>

#include <cctype>
#include <string>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/idle.h"
#include "devlib/text.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/caller_line.h"
#include "termio/input.h"
#include "termio/key_wait.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/plain_text.h"
#include "termio/status_line.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr char kFormFeed = '\x0C';
constexpr char kCtrlK = '\x0B';
constexpr char kCtrlX = '\x18';
constexpr int kPromptColour = 14;
constexpr int kMissingFileColour = 12;
constexpr int kPageLines = 24;
constexpr int kNoMorePrompts = 25;

const char* const kMorePrompt = "More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ";
const char* const kPressPrompt = "                         Press [@X0CANY KEY@X0E] to continue:";

bool IsRegularFile(const std::string& dosName) {
  struct stat st {};
  return stat(ResolveName(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The number of cells a prompt takes on screen: its colour codes show nothing.
size_t ShownLength(const std::string& text) {
  size_t shown = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == 'X') {
      const char form = i + 2 < text.size() ? text[i + 2] : '\0';
      i += (form == 'b' || form == 'i' || form == 'n') ? 3 : 4;
      continue;
    }
    ++shown;
    ++i;
  }
  return shown;
}

// Prints a prompt, reads one key with the input routine and wipes the prompt
// and the echoed key off both screens, leaving the colours as they were.
std::string PromptForKey(const char* prompt) {
  const int foreground = static_cast<int>(outputState.currentForeground);
  const int background = static_cast<int>(outputState.currentBackground);
  outputState.lineCount = 0;
  inputState.noLineEndOnce = 1;
  PrintMessage(prompt, 0, 0, kPromptColour);
  GetInput("", 0, kSingleKey, kPromptColour);
  const std::string key = inputState.inputBuffer;

  // A plain caller's line cannot be taken back: the prompt's line ends.
  std::string erase = PlainText() ? "\r\n" : "";
  const size_t cells = PlainText() ? 0 : ShownLength(prompt) + key.size();
  for (size_t k = 0; k < cells; ++k) erase += "\b \b";
  LocalPrint(erase, 0);
  SendRemote(erase);
  std::string sequence;
  SetColour(sequence, foreground, background);
  if (!sequence.empty()) SendRemote(sequence);
  return UpperCase(key);
}

bool StartsWord(char c) { return c == '.' || c == '\'' || c == ' '; }

// Capitals at the start of the name and after a point, an apostrophe or a
// blank, small letters elsewhere. A separator right after another one (the
// blank in "J. R.") passes the capital on to the letter after it.
std::string FormattedName(const std::string& argument) {
  std::string name = Trim(argument);
  bool capital = true;
  for (char& c : name) {
    if (capital) {
      c = UpperChar(c);
      capital = StartsWord(c);
    } else if (StartsWord(c)) {
      capital = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

bool IsStopKey(const std::string& key) {
  return key.size() == 1 && (key[0] == ' ' || key[0] == kCtrlK || key[0] == kCtrlX);
}

bool AtLineStart() {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  return result != kWinOk || col <= 1;
}

// A plain caller's screen clear: the end of the line the cursor is on, if
// any, and one blank line, on both screens.
void PlainBreak() {
  const std::string text = AtLineStart() ? kCrLf : std::string(kCrLf) + kCrLf;
  LocalPrint(text, 0);
  SendRemote(text);
}

}  // namespace

void ClearScreen() {
  doorConfig.currentWindow = 1;
  outputState.lineCount = 0;
  if (PlainText()) {
    PlainBreak();
    return;
  }
  std::string sequence;
  SetColour(sequence, static_cast<int>(outputState.currentForeground),
            static_cast<int>(outputState.currentBackground));
  int result = 0;
  WinClear(1, result);
  SendRemote(sequence + kFormFeed);
  DrawStatusLine();
}

void MoveCursor(int row, int column) {
  if (callerInfo.ansi != 1 || PlainText()) return;
  const std::string sequence =
      std::string(1, kEsc) + "[" + std::to_string(row) + ";" + std::to_string(column) + "f";
  LocalLocate(row > 23 ? 23 : row, column > 80 ? 80 : column);
  SendRemote(sequence);
}

void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressKey) {
  std::string file = name;
  if (graphicsVariant == 1 && callerInfo.ansi == 1) {
    // The graphics variant has a "G" after the name and no extension.
    if (IsRegularFile(name + "G.")) file = name + "G.";
  }
  TextReader reader;
  std::string err;
  const bool regular = IsRegularFile(file);
  if (!regular || !reader.Open(file, &err, kDisplayFileLimit)) {
    // One that is there but cannot be shown (too large, unreadable) is the
    // sysop's to hear of.
    if (regular) ShowSysopNotice(err);
    PrintMessage(kitTexts.missingFileText, 0, 1, kMissingFileColour);
  } else {
    int lines = 0;
    bool stop = false;
    std::string line;
    while (!stop && reader.ReadLine(&line)) {
      PrintText(line, 1);
      if (IsStopKey(GetKey())) break;
      lines += 1;
      if (lines != kPageLines) continue;
      if (pause == 0) {
        lines = kNoMorePrompts;
        continue;
      }
      const std::string more = KitFunction("MORE");
      if (more == "N") {
        stop = true;
      } else if (more == "C") {
        lines = kNoMorePrompts;
      } else {
        lines = 0;
      }
    }
    reader.Close();
  }
  if (pressKey == 1) KitFunction("PRES");
}

void WaitSeconds(double seconds) {
  const double end = TheClock().MonotonicSeconds() + seconds;
  for (;;) {
    int present = 1;
    CarrierPresent(present);
    if (!present) CarrierLost();
    if (TheClock().MonotonicSeconds() >= end) return;
    IdleWait(end);
  }
}

std::string KitFunction(const std::string& word, const std::string& argument) {
  const std::string function = UpperCase(word).substr(0, 4);
  if (function == "MORE") {
    std::string key = PromptForKey(kMorePrompt);
    if (key != "Y" && key != "N" && key != "C") key = "Y";
    return key;
  }
  if (function == "PRES") return PromptForKey(kPressPrompt);
  if (function == "NAME") return FormattedName(argument);
  return std::string();
}
