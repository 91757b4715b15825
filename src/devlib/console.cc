#include "devlib/console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "devlib/console_render.h"
#include "devlib/console_terminal.h"
#include "devlib/keys.h"
#include "devlib/log_output.h"
#include "devlib/video.h"

namespace {

// After a partial key sequence (a lone ESC), how long to give the rest of it.
constexpr int kSequenceWaitMs = 10;

SCREEN* screen = nullptr;
int keyFd = -1;
bool active = false;
bool suspended = false;
bool keyboardGone = false;
bool exitHandlerRegistered = false;
bool unicode = true;
ColourDepth depth = ColourDepth::kNone;

// Set while this file is inside curses: a fatal signal arriving then must
// not re-enter it, and puts the terminal back by hand.
volatile sig_atomic_t inCurses = 0;
volatile sig_atomic_t resized = 0;

struct termios shellModes;
bool haveShellModes = false;
int termFd = -1;
char restoreSequence[256];
size_t restoreLength = 0;
// Lines for the restored terminal; a fixed buffer, so that a fatal signal
// can write them too.
char keptLines[4096];
size_t keptLength = 0;

uint8_t shadow[kScreenBytes];
bool shadowValid = false;
int shownRow = -1, shownCol = -1;
bool shownCursorVisible = true;
RenderOutput renderBuffer;
cchar_t cellBuffer[kScreenCols];

std::deque<std::string> pushedKeys;
std::deque<std::string> typedKeys;
std::string pendingBytes;

struct CursesGuard {
  CursesGuard() { inCurses = 1; }
  ~CursesGuard() { inCurses = 0; }
  CursesGuard(const CursesGuard&) = delete;
  CursesGuard& operator=(const CursesGuard&) = delete;
};

void OnResize(int) { resized = 1; }

void AppendCapability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const size_t n = std::strlen(s);
  if (restoreLength + n >= sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, s, n);
  restoreLength += n;
}

// UTF-8 glyphs need a UTF-8 locale; the plain C locale is taken to mean the
// sysop simply never set one, while another character set is respected and
// gets ASCII stand-ins.
void ChooseLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");  // numbers keep their decimal point
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    codeset = nl_langinfo(CODESET);
  }
  unicode = std::strcmp(codeset, "UTF-8") == 0;
}

void SetUpColours() {
  depth = ColourDepth::kNone;
  if (!has_colors() || start_color() == ERR) return;
  depth = ChooseColourDepth(true, COLORS, COLOR_PAIRS);
  if (depth == ColourDepth::kNone) return;
  for (int a = 0; a < 128; ++a) {
    const CellStyle s = StyleForAttribute(static_cast<uint8_t>(a), depth);
    if (s.pair != 0) init_pair(static_cast<short>(s.pair), static_cast<short>(s.foreground),
                               static_cast<short>(s.background));
  }
}

void UpdateSize() {
  struct winsize ws;
  if (termFd >= 0 && ioctl(termFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
}

void Draw(bool everything) {
  const uint8_t* page = VideoSegmentMemory(DisplayedSegment());
  int row = 0, col = 0;
  GetHardwareCursor(&row, &col);
  const bool cursorVisible = HardwareCursorVisible();
  const bool sizeChanged = resized != 0;
  if (!everything && !sizeChanged && shadowValid && row == shownRow && col == shownCol &&
      cursorVisible == shownCursorVisible && std::memcmp(shadow, page, kScreenBytes) == 0)
    return;
  CursesGuard guard;
  if (sizeChanged) {
    resized = 0;
    UpdateSize();
    everything = true;
  }
  if (everything) {
    shadowValid = false;
    clearok(curscr, TRUE);
  }
  RenderChanges(shadowValid ? shadow : nullptr, page, LINES, COLS, unicode, renderBuffer);
  for (const RenderRun& run : renderBuffer.runs) {
    const CellStyle s = StyleForAttribute(run.attribute, depth);
    attr_t attrs = A_NORMAL;
    if (s.bold) attrs |= A_BOLD;
    if (s.blink) attrs |= A_BLINK;
    if (s.reverse) attrs |= A_REVERSE;
    for (int i = 0; i < run.length; ++i) {
      const wchar_t text[2] = {static_cast<wchar_t>(renderBuffer.glyphs[run.offset + i]), 0};
      setcchar(&cellBuffer[i], text, attrs, static_cast<short>(s.pair), nullptr);
    }
    mvwadd_wchnstr(stdscr, run.row, run.col, cellBuffer, run.length);
  }
  if (cursorVisible != shownCursorVisible || !shadowValid) curs_set(cursorVisible ? 1 : 0);
  if (row < LINES && col < COLS) wmove(stdscr, row, col);
  wrefresh(stdscr);
  std::memcpy(shadow, page, kScreenBytes);
  shadowValid = true;
  shownRow = row;
  shownCol = col;
  shownCursorVisible = cursorVisible;
}

bool OpenTerminal(FILE* out, FILE* in, const char* term) {
  ChooseLocale();
  termFd = fileno(out);
  haveShellModes = tcgetattr(termFd, &shellModes) == 0;

  // The door decides what its signals do; curses may not take them over.
  static const int kKept[] = {SIGINT, SIGQUIT, SIGTERM};
  struct sigaction saved[3];
  for (int i = 0; i < 3; ++i) sigaction(kKept[i], nullptr, &saved[i]);
  {
    CursesGuard guard;
    screen = newterm(term, out, in);
  }
  for (int i = 0; i < 3; ++i) sigaction(kKept[i], &saved[i], nullptr);
  if (screen == nullptr) return false;

  CursesGuard guard;
  set_term(screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // we read the keyboard ourselves
  SetUpColours();
  restoreLength = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);

  keyFd = fileno(in);
  active = true;
  suspended = false;
  keyboardGone = false;
  shadowValid = false;
  shownCursorVisible = !HardwareCursorVisible();
  if (!exitHandlerRegistered) {
    exitHandlerRegistered = true;
    std::atexit(ConsoleClose);
  }
  return true;
}

void ReadTerminalBytes() {
  if (keyFd < 0 || !active || suspended || keyboardGone) return;
  for (;;) {
    struct pollfd p = {keyFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) keyboardGone = true;
      return;
    }
    char buf[256];
    const ssize_t n = read(keyFd, buf, sizeof buf);
    if (n <= 0) {
      // The terminal went away; stop watching it so nothing spins on it.
      keyboardGone = true;
      return;
    }
    pendingBytes.append(buf, static_cast<size_t>(n));
  }
}

void DecodePending(bool final) {
  while (!pendingBytes.empty()) {
    DecodedKey d = DecodeKey(pendingBytes, final, unicode);
    if (d.kind == KeyDecode::kIncomplete) return;
    pendingBytes.erase(0, d.used);
    if (d.kind == KeyDecode::kKey) typedKeys.push_back(std::move(d.key));
  }
}

void CollectTypedKeys() {
  ReadTerminalBytes();
  DecodePending(false);
  if (pendingBytes.empty() || keyboardGone || keyFd < 0) return;
  // The start of a sequence: its remaining bytes are normally already on
  // their way. What has not come by then is taken as typed.
  struct pollfd p = {keyFd, POLLIN, 0};
  poll(&p, 1, kSequenceWaitMs);
  ReadTerminalBytes();
  DecodePending(false);
  DecodePending(true);
}

}  // namespace

bool ConsoleOpen(bool allowed) {
  if (active) return true;
  if (!allowed || !isatty(0) || !isatty(1)) return false;
  return ConsoleOpenOn(stdout, stdin, nullptr);
}

bool ConsoleOpenOn(FILE* out, FILE* in, const char* term) {
  if (active) return true;
  if (!OpenTerminal(out, in, term)) return false;
  Draw(true);
  return true;
}

namespace {

// Only system calls: also run from a fatal signal.
void WriteKeptLines() {
  if (keptLength == 0) return;
  if (termFd >= 0) WriteWithin(termFd, keptLines, keptLength, kLogWaitMs);
  if (!isatty(STDERR_FILENO)) WriteWithin(STDERR_FILENO, keptLines, keptLength, kLogWaitMs);
  keptLength = 0;
}

void RestoreTerminal() {
  if (suspended) {
    suspended = false;
    return;  // the terminal is already in its own modes
  }
  if (inCurses) {
    // Interrupted inside curses (a fatal signal): put the terminal back by
    // hand with calls that are safe here.
    if (restoreLength > 0 && termFd >= 0) WriteWithin(termFd, restoreSequence, restoreLength, kLogWaitMs);
    if (haveShellModes) tcsetattr(termFd, TCSANOW, &shellModes);
    return;
  }
  CursesGuard guard;
  endwin();
}

}  // namespace

void ConsoleClose() {
  if (!active) return;
  active = false;
  RestoreTerminal();
  WriteKeptLines();
}

void ConsoleKeepAfterClose(const std::string& line) {
  if (!active) return;
  static const char kPrefix[] = "zedezu: ";
  const size_t prefix = sizeof kPrefix - 1;
  if (keptLength + prefix + line.size() + 1 > sizeof keptLines) return;
  std::memcpy(keptLines + keptLength, kPrefix, prefix);
  std::memcpy(keptLines + keptLength + prefix, line.data(), line.size());
  keptLength += prefix + line.size();
  keptLines[keptLength++] = '\n';
}

void ConsoleSuspend() {
  if (!active || suspended) return;
  CursesGuard guard;
  endwin();
  suspended = true;
}

void ConsoleResume() {
  if (!active || !suspended) return;
  suspended = false;
  {
    CursesGuard guard;
    reset_prog_mode();
  }
  resized = 1;  // the shell may have left the terminal another size
  Draw(true);
}

bool ConsoleActive() { return active; }

void ConsoleRefresh() {
  if (!active || suspended || keyboardGone) return;
  Draw(false);
}

void ConsoleBell() {
  if (!active || suspended || keyboardGone) return;
  CursesGuard guard;
  beep();
}

int ConsoleKeyFd() { return active && !suspended && !keyboardGone ? keyFd : -1; }

std::string ConsoleReadKey() {
  if (!pushedKeys.empty()) {
    std::string key = std::move(pushedKeys.front());
    pushedKeys.pop_front();
    return key;
  }
  if (typedKeys.empty()) CollectTypedKeys();
  if (typedKeys.empty()) return {};
  std::string key = std::move(typedKeys.front());
  typedKeys.pop_front();
  return key;
}

namespace {

std::string TakeFirst(std::deque<std::string>& keys, bool (*wanted)(const std::string&)) {
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (!wanted(*it)) continue;
    std::string key = std::move(*it);
    keys.erase(it);
    return key;
  }
  return {};
}

}  // namespace

std::string ConsoleTakeKey(bool (*wanted)(const std::string& key)) {
  std::string key = TakeFirst(pushedKeys, wanted);
  if (!key.empty()) return key;
  CollectTypedKeys();
  return TakeFirst(typedKeys, wanted);
}

bool ConsoleKeyboardGone() { return active && keyboardGone; }

bool ConsoleKeyWaiting() {
  if (!pushedKeys.empty() || !typedKeys.empty()) return true;
  CollectTypedKeys();
  return !typedKeys.empty();
}

void LocalKeyboardPush(const std::string& key) { pushedKeys.push_back(key); }

void LocalKeyboardClear() {
  pushedKeys.clear();
  typedKeys.clear();
  pendingBytes.clear();
}
