#include "termio/output.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "devlib/ansi.h"
#include "devlib/clock.h"
#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/serial.h"
#include "devlib/text.h"
#include "devlib/window.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/caller_line.h"
#include "termio/charset.h"
#include "termio/plain_text.h"
#include "termio/status_line.h"
#include "termio/wait_times.h"

namespace {

constexpr char kEsc = '\x1B';
constexpr char kBel = '\x07';
// The caller's attribute sequences for the blink and inverse codes.
const std::string kAnsiBlink = std::string(1, kEsc) + "[5m";
const std::string kAnsiInverse = std::string(1, kEsc) + "[7m";
// Caller bytes collected by WriteCoded are handed on in pieces of this size.
constexpr size_t kRemoteFlushSize = 4096;

KEY_PATH int AnsiOf(int colour) { return PcToAnsiColour(((colour % 8) + 8) % 8); }


KEY_PATH bool CallerHasAnsi() { return callerInfo.ansi != 0 && !PlainText(); }

int TransmitRingSize(int port) {
  int rx = 0, tx = 0, result = 0;
  ComRingSizes(port, rx, tx, result);
  if (result != kComOk || tx <= 0) return kComDefaultRing;
  return tx;
}

// The output's state for the run.
struct OutputLine {
  OutputHooks hooks;
  // Set while a piece waits for room on the caller's line. What the hooks
  // print meanwhile (a sysop key's message, the goodbye of a session that
  // the wait ended) is queued only as far as the ring takes it at once: a
  // line that takes nothing is never waited on from inside the wait.
  bool inRoomWait = false;
};

OutputLine outputLine;

class RoomWait {
 public:
  RoomWait() { outputLine.inRoomWait = true; }
  ~RoomWait() { outputLine.inRoomWait = false; }
  RoomWait(const RoomWait&) = delete;
  RoomWait& operator=(const RoomWait&) = delete;
};

// What stays live while the caller's line takes nothing: what the hook keeps
// live, and the inactivity limit, counted from the last byte the line took.
// Returns the moment of the next look.
double CheckStalledCaller(double stallDeadline) {
  double wake = stallDeadline;
  if (outputLine.hooks.whileStalled) wake = std::min(wake, outputLine.hooks.whileStalled());
  if (TheClock().MonotonicSeconds() >= stallDeadline) {
    LocalColour(12, 0);
    LocalPrint("", 1);
    LocalPrint("The caller's line has taken nothing for the inactivity time.", 1);
    PrintMessage("Sorry, but your keyboard time has expired!", 1, 1, 12);
    EndSession();
  }
  return wake;
}

// Queues one piece that fits the ring, sleeping until there is room for all
// of it. Nothing is dropped for want of room while the line takes bytes. The
// idle wait wakes when the line takes bytes or hangs up; the carrier is
// tested before each sleep, so a line that is already gone is never slept
// on, and the caller's time is looked at at every minute boundary, as a key
// wait does.
void QueueWhenRoom(int port, const std::string& piece, int ringSize) {
  const int need = static_cast<int>(piece.size());
  RoomWait wait;
  double stallDeadline = FullAllowance();
  for (;;) {
    CheckCarrier();
    int sent = 0, pending = 0, result = 0;
    ComTxStatus(port, sent, pending, result);
    if (result != kComOk) break;  // the port is gone: ComSend reports it
    if (pending + need <= ringSize) break;
    if (sent > 0) stallDeadline = FullAllowance();  // the line took bytes since the last look
    IdleWait(CheckStalledCaller(stallDeadline));
  }
  int result = 0;
  ComSend(port, piece, result);
}

// Hands a text to the driver after the carrier test, in the caller's
// character set. The ring refuses a text it cannot hold whole; only then is
// the text cut to the ring's size and each piece waits for room.
KEY_PATH void Queue(const std::string& kitBytes) {
  const std::string plain = PlainText() ? PlainBytes(kitBytes, &outputState.plainColumn) : std::string();
  const std::string& kitText = PlainText() ? plain : kitBytes;
  if (kitText.empty()) return;
  const bool translated = LineTranslated();
  const std::string converted = translated ? LineBytes(kitText) : std::string();
  const std::string& text = translated ? converted : kitText;
  const int port = static_cast<int>(callerInfo.commPort);
  int result = 0;
  ComSend(port, text, result);
  if (result != kComTxFull || outputLine.inRoomWait) return;
  const int ringSize = TransmitRingSize(port);
  const size_t piece = static_cast<size_t>(ringSize);
  for (size_t at = 0; at < text.size(); at += piece) {
    QueueWhenRoom(port, text.substr(at, piece), ringSize);
  }
}

int HexDigit(const std::string& text, size_t at) {
  if (at >= text.size()) return 0;
  char c = text[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int Fore() { return static_cast<int>(outputState.currentForeground); }
int Back() { return static_cast<int>(outputState.currentBackground); }

// Text bound for the two sides, collected between colour changes and
// actions so that a line goes out in one write per side.
class CodedWriter {
 public:
  void Plain(const std::string& text, size_t from, size_t to) {
    local_.append(text, from, to - from);
    if (!LocalMode()) {
      remote_.append(text, from, to - from);
      if (remote_.size() >= kRemoteFlushSize) Flush();
    }
  }
  void Remote(const std::string& text) {
    if (!LocalMode()) remote_ += text;
  }
  // Before anything that changes the local attribute.
  void FlushLocal() {
    if (local_.empty()) return;
    LocalPrint(PlainText() ? PlainLocalText(local_) : local_, 0);
    local_.clear();
  }
  void Flush() {
    FlushLocal();
    if (remote_.empty()) return;
    std::string out;
    out.swap(remote_);
    SendRemote(out);
  }
  // The end of a print: the carrier test after the scan, then the rest of
  // the text with its line ends in one piece.
  void Finish(int lineEnds) {
    if (lineEnds > 0) {
      for (int k = 0; k < lineEnds; ++k) local_ += kCrLf;
    }
    FlushLocal();
    if (LocalMode()) return;
    CheckCarrier();
    if (lineEnds > 0) {
      for (int k = 0; k < lineEnds; ++k) remote_ += kCrLf;
    }
    Queue(remote_);
    remote_.clear();
  }

 private:
  std::string local_;
  std::string remote_;
};

// The line counter as NewLines keeps it.
void CountLineEnds(int count) {
  if (outputState.lineCount > 23) outputState.lineCount = 0;
  if (count > 0) outputState.lineCount += count;
}

void WriteCodedThenLineEnds(const std::string& text, int lineEnds);

}  // namespace

KEY_PATH std::string AnsiColourSequence(int foreground, int background) {
  const bool bright = foreground > 7;
  const int f = 30 + AnsiOf(bright ? foreground - 8 : foreground);
  const int k = (background >= 0 && background <= 7) ? 40 + AnsiOf(background) : background + 10;
  // Built in place: a colour change is part of nearly every answer to a key.
  // (Room for two numbers of any size and the three bytes between them.)
  char s[32] = {kEsc, '[', bright ? '1' : '0', ';'};
  char* at = std::to_chars(s + 4, s + 16, f).ptr;
  *at++ = ';';
  at = std::to_chars(at, s + 30, k).ptr;
  *at++ = 'm';
  return std::string(s, at);
}

KEY_PATH void SetColour(std::string& sequence, int foreground, int background) {
  if (foreground == -5) return;
  sequence = AnsiColourSequence(foreground, background);
  LocalColour(foreground, background);
  if (!CallerHasAnsi()) sequence.clear();
  outputState.currentForeground = foreground;
  outputState.currentBackground = background;
}

KEY_PATH void SendRemote(const std::string& text) {
  if (LocalMode()) return;
  CheckCarrier();
  Queue(text);
}

void WriteCoded(const std::string& text) { WriteCodedThenLineEnds(text, 0); }

namespace {

// WriteCoded, with the line ends of the print that follows it sent along in
// the same piece (the same bytes as WriteCoded followed by NewLines).
KEY_PATH void WriteCodedThenLineEnds(const std::string& text, int lineEnds) {
  DrawStatusLine();
  CodedWriter out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] != '@') {
      size_t next = text.find('@', i);
      if (next == std::string::npos) next = n;
      out.Plain(text, i, next);
      i = next;
      continue;
    }
    const char after = i + 1 < n ? text[i + 1] : '\0';
    if (after == 'X') {
      const char form = i + 2 < n ? text[i + 2] : '\0';
      if (form == 'b' || form == 'i' || form == 'n') {
        out.FlushLocal();
        if (form == 'b') {
          LocalColour(Fore() + 16, Back());
          if (CallerHasAnsi()) out.Remote(kAnsiBlink);
        } else if (form == 'i') {
          LocalColour(Back(), Fore());
          if (CallerHasAnsi()) out.Remote(kAnsiInverse);
        } else {
          LocalColour(Fore(), Back());
          // The full colour sequence starts with a reset, so the caller is
          // back in exactly the colours the local screen shows.
          if (CallerHasAnsi()) out.Remote(AnsiColourSequence(Fore(), Back()));
        }
        i += 3;
        continue;
      }
      out.FlushLocal();
      std::string sequence;
      SetColour(sequence, HexDigit(text, i + 3), HexDigit(text, i + 2));
      out.Remote(sequence);
      i += 4;
      continue;
    }
    if (after == '@') {
      i += 2;
      continue;
    }
    const size_t close = text.find('@', i + 1);
    if (close == std::string::npos) {
      i += 2;
      continue;
    }
    // A macro may act (clear the screen, prompt): everything before it goes
    // out first.
    out.Flush();
    const std::string span = text.substr(i, close - i + 1);
    const std::string value = outputLine.hooks.expandMacro ? outputLine.hooks.expandMacro(span) : std::string();
    if (!value.empty()) {
      SendRemote(value);
      LocalPrint(PlainText() ? PlainLocalText(value) : value, 0);
    }
    i = close + 1;
  }
  out.Finish(lineEnds);
  if (lineEnds > 0) CountLineEnds(lineEnds);
}

}  // namespace

KEY_PATH int IndentWidth() {
  int row = 0, col = 0, result = 0;
  WinGetCursor(doorConfig.currentWindow, row, col, result);
  const int width = static_cast<int>(outputState.indentColumn) - col;
  return width < 0 ? 0 : width;
}

namespace {

KEY_PATH std::string Indented(const std::string& text) {
  if (outputState.indentColumn == 0) return text;
  std::string padded(static_cast<size_t>(IndentWidth()), ' ');
  padded += text;
  outputState.indentColumn = 0;
  return padded;
}

}  // namespace

void NewLines(int count) {
  if (count > 0) {
    std::string ends;
    ends.reserve(static_cast<size_t>(count) * 2);
    for (int k = 0; k < count; ++k) ends += kCrLf;
    LocalPrint(ends, 0);
    SendRemote(ends);
  }
  CountLineEnds(count);
}

KEY_PATH void PrintText(const std::string& text, int lineEnds) {
  WriteCodedThenLineEnds(Indented(text), lineEnds);
}

void SetOutputHooks(const OutputHooks& hooks) { outputLine.hooks = hooks; }

namespace {

// PrintMessage, with or without the hook before it.
KEY_PATH void PrintColoured(const std::string& text, int bell, int lineEnds, int colour, bool hooked) {
  std::string sequence;
  SetColour(sequence, colour, Back());
  if (!sequence.empty()) SendRemote(sequence);
  // What the hook printed came in its own colours; this message keeps the
  // colours it asked for.
  const int foreground = Fore(), background = Back();
  if (hooked && outputLine.hooks.beforeMessage && outputLine.hooks.beforeMessage()) {
    std::string again;
    SetColour(again, foreground, background);
    if (!again.empty()) SendRemote(again);
  }
  if (bell == kRingBell) {
    WriteCoded(Indented(text));
    Bell();
    if (lineEnds > 0) NewLines(lineEnds);
  } else {
    WriteCodedThenLineEnds(Indented(text), lineEnds);
  }
}

}  // namespace

KEY_PATH void PrintMessage(const std::string& text, int bell, int lineEnds, int colour) {
  PrintColoured(text, bell, lineEnds, colour, true);
}

void PrintUnhooked(const std::string& text, int bell, int lineEnds, int colour) {
  PrintColoured(text, bell, lineEnds, colour, false);
}

void Bell() {
  if (callerInfo.pageBell == -1) SoundBell();
  if (!PlainText()) SendRemote(std::string(1, kBel));
}
