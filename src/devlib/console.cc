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
#include <string>
#include <vector>

#include "devlib/console_render.h"
#include "devlib/console_terminal.h"
#include "devlib/key_path.h"
#include "devlib/keys.h"
#include "devlib/log_output.h"
#include "devlib/page_buffer.h"
#include "devlib/video.h"

namespace {

// After a partial key sequence (a lone ESC), how long to give the rest of it.
constexpr int kSequenceWaitMs = 10;

struct ConsoleState {
  // Set while this file is inside curses: a fatal signal arriving then must
  // not re-enter it, and puts the terminal back by hand. Both flags are the
  // signal handlers'.
  volatile sig_atomic_t inCurses = 0;
  volatile sig_atomic_t resized = 0;
  // Once per process.
  bool exitHandlerRegistered = false;

  SCREEN* screen = nullptr;
  int keyFd = -1;
  bool active = false;
  bool suspended = false;
  bool keyboardGone = false;
  bool unicode = true;
  ColourDepth depth = ColourDepth::kNone;

  // The terminal as the door found it, and what puts it back (with the
  // buffers below, so that a fatal signal can write them too).
  struct termios shellModes {};
  bool haveShellModes = false;
  int termFd = -1;
  size_t restoreLength = 0;
  size_t keptLength = 0;  // of the lines for the restored terminal

  // What the terminal shows now, and the buffers a redraw reuses.
  bool shadowValid = false;
  int shownRow = -1, shownCol = -1;
  bool shownCursorVisible = true;
  RenderOutput renderBuffer;

  // Short queues of keys: vectors, which allocate nothing until used.
  std::vector<std::string> pushedKeys;
  std::vector<std::string> typedKeys;
  std::string pendingBytes;
};

ConsoleState state;

// The console's fixed buffers: plain bytes, zero until used, apart from the
// state above (which is set up as the program starts), so that a door without
// a local screen never touches their pages.
struct ConsoleBuffers {
  char restoreSequence[256];
  char keptLines[4096];
  uint8_t shadow[kScreenBytes];
  cchar_t cellBuffer[kScreenCols];
};

PAGE_BUFFER ConsoleBuffers buffers;

struct CursesGuard {
  CursesGuard() { state.inCurses = 1; }
  ~CursesGuard() { state.inCurses = 0; }
  CursesGuard(const CursesGuard&) = delete;
  CursesGuard& operator=(const CursesGuard&) = delete;
};

void OnResize(int) { state.resized = 1; }

void AppendCapability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  const size_t n = std::strlen(s);
  if (state.restoreLength + n >= sizeof buffers.restoreSequence) return;
  std::memcpy(buffers.restoreSequence + state.restoreLength, s, n);
  state.restoreLength += n;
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
  state.unicode = std::strcmp(codeset, "UTF-8") == 0;
}

void SetUpColours() {
  state.depth = ColourDepth::kNone;
  if (!has_colors() || start_color() == ERR) return;
  state.depth = ChooseColourDepth(true, COLORS, COLOR_PAIRS);
  if (state.depth == ColourDepth::kNone) return;
  for (int a = 0; a < 128; ++a) {
    const CellStyle s = StyleForAttribute(static_cast<uint8_t>(a), state.depth);
    if (s.pair != 0) init_pair(static_cast<short>(s.pair), static_cast<short>(s.foreground),
                               static_cast<short>(s.background));
  }
}

void UpdateSize() {
  struct winsize ws;
  if (state.termFd >= 0 && ioctl(state.termFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
}

void Draw(bool everything) {
  const uint8_t* page = VideoSegmentMemory(DisplayedSegment());
  int row = 0, col = 0;
  GetHardwareCursor(&row, &col);
  const bool cursorVisible = HardwareCursorVisible();
  const bool sizeChanged = state.resized != 0;
  if (!everything && !sizeChanged && state.shadowValid && row == state.shownRow && col == state.shownCol &&
      cursorVisible == state.shownCursorVisible && std::memcmp(buffers.shadow, page, kScreenBytes) == 0)
    return;
  CursesGuard guard;
  if (sizeChanged) {
    state.resized = 0;
    UpdateSize();
    everything = true;
  }
  if (everything) {
    state.shadowValid = false;
    clearok(curscr, TRUE);
  }
  RenderChanges(state.shadowValid ? buffers.shadow : nullptr, page, LINES, COLS, state.unicode,
                state.renderBuffer);
  for (const RenderRun& run : state.renderBuffer.runs) {
    const CellStyle s = StyleForAttribute(run.attribute, state.depth);
    attr_t attrs = A_NORMAL;
    if (s.bold) attrs |= A_BOLD;
    if (s.blink) attrs |= A_BLINK;
    if (s.reverse) attrs |= A_REVERSE;
    for (int i = 0; i < run.length; ++i) {
      const wchar_t text[2] = {static_cast<wchar_t>(state.renderBuffer.glyphs[run.offset + i]), 0};
      setcchar(&buffers.cellBuffer[i], text, attrs, static_cast<short>(s.pair), nullptr);
    }
    mvwadd_wchnstr(stdscr, run.row, run.col, buffers.cellBuffer, run.length);
  }
  if (cursorVisible != state.shownCursorVisible || !state.shadowValid) curs_set(cursorVisible ? 1 : 0);
  if (row < LINES && col < COLS) wmove(stdscr, row, col);
  wrefresh(stdscr);
  std::memcpy(buffers.shadow, page, kScreenBytes);
  state.shadowValid = true;
  state.shownRow = row;
  state.shownCol = col;
  state.shownCursorVisible = cursorVisible;
}

bool OpenTerminal(FILE* out, FILE* in, const char* term) {
  ChooseLocale();
  state.termFd = fileno(out);
  state.haveShellModes = tcgetattr(state.termFd, &state.shellModes) == 0;

  // The door decides what its signals do; curses may not take them over.
  static const int kKept[] = {SIGINT, SIGQUIT, SIGTERM};
  struct sigaction saved[3];
  for (int i = 0; i < 3; ++i) sigaction(kKept[i], nullptr, &saved[i]);
  {
    CursesGuard guard;
    state.screen = newterm(term, out, in);
  }
  for (int i = 0; i < 3; ++i) sigaction(kKept[i], &saved[i], nullptr);
  if (state.screen == nullptr) return false;

  CursesGuard guard;
  set_term(state.screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // we read the keyboard ourselves
  SetUpColours();
  state.restoreLength = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);

  state.keyFd = fileno(in);
  state.active = true;
  state.suspended = false;
  state.keyboardGone = false;
  state.shadowValid = false;
  state.shownCursorVisible = !HardwareCursorVisible();
  if (!state.exitHandlerRegistered) {
    state.exitHandlerRegistered = true;
    std::atexit(ConsoleClose);
  }
  return true;
}

KEY_PATH void ReadTerminalBytes() {
  if (state.keyFd < 0 || !state.active || state.suspended || state.keyboardGone) return;
  for (;;) {
    struct pollfd p = {state.keyFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) state.keyboardGone = true;
      return;
    }
    char buf[256];
    const ssize_t n = read(state.keyFd, buf, sizeof buf);
    if (n <= 0) {
      // The terminal went away; stop watching it so nothing spins on it.
      state.keyboardGone = true;
      return;
    }
    state.pendingBytes.append(buf, static_cast<size_t>(n));
  }
}

KEY_PATH void DecodePending(bool final) {
  while (!state.pendingBytes.empty()) {
    DecodedKey d = DecodeKey(state.pendingBytes, final, state.unicode);
    if (d.kind == KeyDecode::kIncomplete) return;
    state.pendingBytes.erase(0, d.used);
    if (d.kind == KeyDecode::kKey) state.typedKeys.push_back(std::move(d.key));
  }
}

KEY_PATH void CollectTypedKeys() {
  ReadTerminalBytes();
  DecodePending(false);
  if (state.pendingBytes.empty() || state.keyboardGone || state.keyFd < 0) return;
  // The start of a sequence: its remaining bytes are normally already on
  // their way. What has not come by then is taken as typed.
  struct pollfd p = {state.keyFd, POLLIN, 0};
  poll(&p, 1, kSequenceWaitMs);
  ReadTerminalBytes();
  DecodePending(false);
  DecodePending(true);
}

}  // namespace

bool ConsoleOpen(bool allowed) {
  if (state.active) return true;
  if (!allowed || !isatty(0) || !isatty(1)) return false;
  return ConsoleOpenOn(stdout, stdin, nullptr);
}

bool ConsoleOpenOn(FILE* out, FILE* in, const char* term) {
  if (state.active) return true;
  if (!OpenTerminal(out, in, term)) return false;
  Draw(true);
  return true;
}

namespace {

// Only system calls: also run from a fatal signal.
void WriteKeptLines() {
  if (state.keptLength == 0) return;
  if (state.termFd >= 0) WriteWithin(state.termFd, buffers.keptLines, state.keptLength, kLogWaitMs);
  if (!isatty(STDERR_FILENO)) WriteWithin(STDERR_FILENO, buffers.keptLines, state.keptLength, kLogWaitMs);
  state.keptLength = 0;
}

void RestoreTerminal() {
  if (state.suspended) {
    state.suspended = false;
    return;  // the terminal is already in its own modes
  }
  if (state.inCurses) {
    // Interrupted inside curses (a fatal signal): put the terminal back by
    // hand with calls that are safe here.
    if (state.restoreLength > 0 && state.termFd >= 0)
      WriteWithin(state.termFd, buffers.restoreSequence, state.restoreLength, kLogWaitMs);
    if (state.haveShellModes) tcsetattr(state.termFd, TCSANOW, &state.shellModes);
    return;
  }
  CursesGuard guard;
  endwin();
}

}  // namespace

void ConsoleClose() {
  if (!state.active) return;
  state.active = false;
  RestoreTerminal();
  WriteKeptLines();
}

void ConsoleKeepAfterClose(const std::string& line) {
  if (!state.active) return;
  static const char kPrefix[] = "zedezu: ";
  const size_t prefix = sizeof kPrefix - 1;
  if (state.keptLength + prefix + line.size() + 1 > sizeof buffers.keptLines) return;
  std::memcpy(buffers.keptLines + state.keptLength, kPrefix, prefix);
  std::memcpy(buffers.keptLines + state.keptLength + prefix, line.data(), line.size());
  state.keptLength += prefix + line.size();
  buffers.keptLines[state.keptLength++] = '\n';
}

void ConsoleSuspend() {
  if (!state.active || state.suspended) return;
  CursesGuard guard;
  endwin();
  state.suspended = true;
}

void ConsoleResume() {
  if (!state.active || !state.suspended) return;
  state.suspended = false;
  {
    CursesGuard guard;
    reset_prog_mode();
  }
  state.resized = 1;  // the shell may have left the terminal another size
  Draw(true);
}

bool ConsoleActive() { return state.active; }

KEY_PATH void ConsoleRefresh() {
  if (!state.active || state.suspended || state.keyboardGone) return;
  Draw(false);
}

void ConsoleBell() {
  if (!state.active || state.suspended || state.keyboardGone) return;
  CursesGuard guard;
  beep();
}

KEY_PATH int ConsoleKeyFd() { return state.active && !state.suspended && !state.keyboardGone ? state.keyFd : -1; }

KEY_PATH std::string ConsoleReadKey() {
  if (!state.pushedKeys.empty()) {
    std::string key = std::move(state.pushedKeys.front());
    state.pushedKeys.erase(state.pushedKeys.begin());
    return key;
  }
  if (state.typedKeys.empty()) CollectTypedKeys();
  if (state.typedKeys.empty()) return {};
  std::string key = std::move(state.typedKeys.front());
  state.typedKeys.erase(state.typedKeys.begin());
  return key;
}

namespace {

std::string TakeFirst(std::vector<std::string>& keys, bool (*wanted)(const std::string&)) {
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
  std::string key = TakeFirst(state.pushedKeys, wanted);
  if (!key.empty()) return key;
  CollectTypedKeys();
  return TakeFirst(state.typedKeys, wanted);
}

KEY_PATH bool ConsoleKeyboardGone() { return state.active && state.keyboardGone; }

bool ConsoleKeyWaiting() {
  if (!state.pushedKeys.empty() || !state.typedKeys.empty()) return true;
  CollectTypedKeys();
  return !state.typedKeys.empty();
}

void LocalKeyboardPush(const std::string& key) { state.pushedKeys.push_back(key); }

void LocalKeyboardClear() {
  state.pushedKeys.clear();
  state.typedKeys.clear();
  state.pendingBytes.clear();
}
