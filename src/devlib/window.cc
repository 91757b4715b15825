/*
 * Keeps two text windows and turns the strings written to them into character and attribute bytes
 * in video memory. WinWrite handles the control characters itself and passes other bytes either
 * straight to the cell writer or through an escape sequence parser whose state lives in the
 * window, so a sequence may be split between writes. Cursor and rectangle are stored 0-based and
 * absolute, and the drawing code relies on the cursor lying inside the rectangle. WinDefine must
 * come before writing, clearing or cursor calls, while modes, attribute and segment can be set
 * earlier.
 */
#include "devlib/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "devlib/ansi.h"
#include "devlib/console.h"
#include "devlib/key_path.h"
#include "devlib/video.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBlank = ' ';

enum class ParseState : uint8_t { kNormal, kEscape, kSequence };

// Redefining a window replaces its rectangle, page and cursors but keeps attribute, wrap, ANSI
// mode, parser state and a segment chosen by WinSetVideoSegment.
struct Window {
  bool defined = false;
  int page = 0;
  int top = 0xFF, left = 0, bottom = 0, right = 0;  // 0-based absolute
  int row = 0, col = 0;                             // cursor, 0-based absolute
  uint8_t attribute = 0x07;
  bool wrap = false;
  int tabWidth = 8;
  bool ansi = false;
  bool segmentOverridden = false;
  uint16_t videoSegment = kColourSegment;
  int pageOffset = 0;
  int rowStride = kScreenCols;
  int snowPort = 0;  // no adapter here needs retrace waits
  ParseState state = ParseState::kNormal;
  int params[kAnsiMaxParams] = {};
  int paramIndex = 0;
  int savedRow = 0, savedCol = 0;
};

// Everything WinResetAll restores is in here, the bell mode included.
struct WindowState {
  Window windows[2];
  Sound soundMode = Sound::kTwoTone;
};

WindowState state;

// Stores a result on both paths, so callers can return at once on null and need not set success
// themselves.
Window* Lookup(int window, int& result) {
  if (window != 1 && window != 2) {
    result = kWinBadWindow;
    return nullptr;
  }
  result = kWinOk;
  return &state.windows[window - 1];
}

Window* LookupDefined(int window, int& result) {
  Window* w = Lookup(window, result);
  if (w && !w->defined) {
    result = kWinUndefined;
    return nullptr;
  }
  return w;
}

// Does no bounds check; callers pass positions inside the window. With a stride of 80, row 1,
// column 2 of page 1 is 4096 + (80 + 2) * 2 = 4260 bytes into the segment.
inline uint8_t* Cell(const Window& w, uint8_t* mem, int row, int col) {
  return mem + w.pageOffset + (row * w.rowStride + col) * 2;
}

void PlaceHardwareCursor(const Window& w) { SetHardwareCursor(w.page, w.row, w.col); }

// Both ends are included, and nothing is written when from is greater than to.
void FillRow(const Window& w, uint8_t* mem, int row, int from, int to) {
  uint8_t* p = Cell(w, mem, row, from);
  for (int c = from; c <= to; ++c, p += 2) {
    p[0] = kBlank;
    p[1] = w.attribute;
  }
}

void ClearWindow(Window& w, uint8_t* mem) {
  for (int r = w.top; r <= w.bottom; ++r) FillRow(w, mem, r, w.left, w.right);
  w.row = w.top;
  w.col = w.left;
}

// Moves the window's rectangle up one line; the new bottom line is blank in
// the current attribute. Nothing outside the rectangle moves.
void ScrollUp(Window& w, uint8_t* mem) {
  const int width = w.right - w.left + 1;
  // A full-width window has its rows back to back, so one move is enough: for rows 1-23 it is 22 *
  // 80 * 2 = 3520 bytes. Source and destination overlap, hence memmove.
  if (width == w.rowStride) {
    std::memmove(Cell(w, mem, w.top, 0), Cell(w, mem, w.top + 1, 0),
                 static_cast<size_t>((w.bottom - w.top) * w.rowStride * 2));
  } else {
    // Going from the top down, each row is copied before the next step overwrites it.
    for (int r = w.top; r < w.bottom; ++r)
      std::memmove(Cell(w, mem, r, w.left), Cell(w, mem, r + 1, w.left), static_cast<size_t>(width * 2));
  }
  // Has to follow the move, which still needs the old bottom line as its source.
  FillRow(w, mem, w.bottom, w.left, w.right);
}

// The column stays as it is; only a CR, or running past the edge, returns it to the left.
void LineFeed(Window& w, uint8_t* mem) {
  if (w.row < w.bottom)
    ++w.row;
  else
    ScrollUp(w, mem);
}

// The column ran past the right edge after `c` was stored there.
void PastRightEdge(Window& w, uint8_t* mem, uint8_t c) {
  int space = -1;
  // A blank at the edge already separates the words, so there is nothing to carry.
  if (w.wrap && c != kBlank) {
    // The search looks at the cells on the screen, so a blank left by an earlier write also counts
    // as a break.
    for (int s = w.right; s >= w.left; --s) {
      if (Cell(w, mem, w.row, s)[0] == kBlank) {
        space = s;
        break;
      }
    }
  }
  if (space < 0) {
    // Wrap off, a blank, or one word fills the whole row: break here.
    w.col = w.left;
    LineFeed(w, mem);
    return;
  }
  // Carry the partial word after the last blank to the next row.
  uint8_t word[2 * kScreenCols];
  // At least 1, because the cell at the right edge holds the nonblank c, and always less than the
  // window's width, so the cursor ends inside the row.
  const int length = w.right - space;
  // Saved before LineFeed, which may scroll this row away. The attribute bytes travel with the
  // characters. With "go aw" in columns 76-80, length is 2, "aw" moves to the next row and writing
  // goes on in its third column.
  std::memcpy(word, Cell(w, mem, w.row, space + 1), static_cast<size_t>(length * 2));
  FillRow(w, mem, w.row, space + 1, w.right);
  w.col = w.left;
  LineFeed(w, mem);
  std::memcpy(Cell(w, mem, w.row, w.left), word, static_cast<size_t>(length * 2));
  w.col = w.left + length;
}

inline void PutPlain(Window& w, uint8_t* mem, uint8_t c) {
  uint8_t* p = Cell(w, mem, w.row, w.col);
  p[0] = c;
  p[1] = w.attribute;
  // The move to the next row happens as soon as the last column is filled, not at the next
  // character, so writing the bottom right cell scrolls the window.
  if (++w.col > w.right) PastRightEdge(w, mem, c);
}

// Zeroed parameters are what makes an omitted number read as 0 later.
void StartEscape(Window& w) {
  std::memset(w.params, 0, sizeof w.params);
  w.paramIndex = 0;
  w.state = ParseState::kEscape;
}

void FinishSequence(Window& w, uint8_t* mem, uint8_t final) {
  w.state = ParseState::kNormal;
  const int p0 = w.params[0];
  // An omitted count and an explicit 0 both move by one.
  const int steps = p0 == 0 ? 1 : p0;
  switch (AnsiFinalAction(final)) {
    case AnsiAction::kUp:
      w.row = std::max(w.top, w.row - steps);
      break;
    case AnsiAction::kDown:
      w.row = std::min(w.bottom, w.row + steps);
      break;
    case AnsiAction::kRight:
      w.col = std::min(w.right, w.col + steps);
      break;
    case AnsiAction::kLeft:
      w.col = std::max(w.left, w.col - steps);
      break;
    case AnsiAction::kPosition: {
      // Positions count from the screen's corner, not the window's, and are then held to the
      // window: row 5 in a window on rows 24-25 becomes row 24.
      const int r = (p0 == 0 ? 1 : p0) - 1;
      const int c = (w.params[1] == 0 ? 1 : w.params[1]) - 1;
      w.row = std::clamp(r, w.top, w.bottom);
      w.col = std::clamp(c, w.left, w.right);
      break;
    }
    case AnsiAction::kSave:
      w.savedRow = w.row;
      w.savedCol = w.col;
      break;
    case AnsiAction::kRestore:
      // With no save since WinDefine, this goes to the window's top left corner, where the
      // definition put the saved position.
      w.row = std::clamp(w.savedRow, w.top, w.bottom);
      w.col = std::clamp(w.savedCol, w.left, w.right);
      break;
    case AnsiAction::kClear:
      // Only the parameter 2 clears; with another value the letter itself is shown.
      if (p0 == 2)
        ClearWindow(w, mem);
      else
        PutPlain(w, mem, final);
      break;
    case AnsiAction::kEraseToEnd:
      FillRow(w, mem, w.row, w.col, w.right);
      break;
    case AnsiAction::kWrapOn:
      if (p0 == 7) w.wrap = true;
      break;
    case AnsiAction::kWrapOff:
      w.wrap = false;
      break;
    case AnsiAction::kAttributes:
      // Codes apply from left to right, each to the result of the one before. The upper bound is
      // included, so a sequence without parameters still applies a single 0.
      for (int i = 0; i <= w.paramIndex; ++i) w.attribute = AnsiApplyAttribute(w.attribute, w.params[i]);
      break;
    case AnsiAction::kDisplay:
      PutPlain(w, mem, final);
      break;
  }
}

// The ANSI writer. An ESC always starts a new sequence, even inside one.
void PutAnsi(Window& w, uint8_t* mem, uint8_t c) {
  // WinWrite acts on BEL, BS, tab, LF, FF and CR before this point, so one of them inside a
  // sequence takes effect and leaves the parser where it was.
  switch (w.state) {
    case ParseState::kNormal:
      if (c == kEsc)
        StartEscape(w);
      else
        PutPlain(w, mem, c);
      return;
    case ParseState::kEscape:
      if (c == '[') {
        w.state = ParseState::kSequence;
      } else if (c == kEsc) {
        StartEscape(w);
      } else {
        w.state = ParseState::kNormal;
        // The ESC is dropped and the byte after it shown.
        PutPlain(w, mem, c);
      }
      return;
    case ParseState::kSequence:
      if (c >= '0' && c <= '9') {
        int& p = w.params[w.paramIndex];
        // Capped after each digit, so a long run of digits cannot keep growing the number.
        p = std::min(p * 10 + (c - '0'), kAnsiParamCeiling);
      } else if (c == ';') {
        // Once the slots are used up, further parameters overwrite the last one.
        if (w.paramIndex < kAnsiMaxParams - 1)
          ++w.paramIndex;
        else
          w.params[w.paramIndex] = 0;
      } else if (c == '=') {
        // ignored
      } else if (c == kEsc) {
        StartEscape(w);
      } else {
        FinishSequence(w, mem, c);
      }
      return;
  }
}

}  // namespace

void WinDefine(int window, int page, int top, int left, int bottom, int right, int& result) {
  Window* w = Lookup(window, result);
  if (!w) return;
  // Refused before any field changes, so an earlier definition stays in force.
  if (page < 0 || page >= kVideoPages) {
    result = kWinBadPage;
    return;
  }
  const bool monochrome = MonochromeAdapter();
  if (monochrome) page = 0;
  // Set before the left and right corners, which are clamped to it. At most 80 cells also keeps a
  // carried word within its buffer in PastRightEdge.
  w->rowStride = std::clamp(BiosScreenColumns(), 1, kScreenCols);
  if (!w->segmentOverridden) w->videoSegment = monochrome ? kMonoSegment : kColourSegment;
  w->page = page;
  w->pageOffset = page * kPageBytes;
  // Corners outside the screen would reach past the page: keep them on it.
  top = std::clamp(top, 1, kScreenRows) - 1;
  bottom = std::clamp(bottom, 1, kScreenRows) - 1;
  left = std::clamp(left, 1, w->rowStride) - 1;
  right = std::clamp(right, 1, w->rowStride) - 1;
  // Corners given in reverse order are swapped here, so top <= bottom and left <= right hold
  // everywhere else.
  w->top = std::min(top, bottom);
  w->bottom = std::max(top, bottom);
  w->left = std::min(left, right);
  w->right = std::max(left, right);
  w->row = w->savedRow = w->top;
  w->col = w->savedCol = w->left;
  w->defined = true;
  PlaceHardwareCursor(*w);
}

void WinSetVideoSegment(int window, int segment, int& result) {
  Window* w = Lookup(window, result);
  if (!w) return;
  // The cast keeps the low 16 bits, so a segment held in a signed 16-bit number works: -20480
  // becomes 0xB000.
  w->videoSegment = static_cast<uint16_t>(segment);
  w->segmentOverridden = true;
  SetDisplayedSegment(w->videoSegment);
}

// Clears a sequence left half read when ANSI was switched off, so its rest is not taken up again.
void WinAnsiOn(int window, int& result) {
  Window* w = Lookup(window, result);
  if (!w) return;
  w->ansi = true;
  w->state = ParseState::kNormal;
  std::memset(w->params, 0, sizeof w->params);
  w->paramIndex = 0;
}

void WinAnsiOff(int window, int& result) {
  Window* w = Lookup(window, result);
  if (w) w->ansi = false;
}

void WinWrapOn(int window, int& result) {
  Window* w = Lookup(window, result);
  if (w) w->wrap = true;
}

void WinWrapOff(int window, int& result) {
  Window* w = Lookup(window, result);
  if (w) w->wrap = false;
}

KEY_PATH void WinWrite(int window, const std::string& text, int& result) {
  Window* w = LookupDefined(window, result);
  if (!w) return;
  // Fetched once for the whole text; this also lays out the window's page if it has not been used
  // since the mode set.
  uint8_t* mem = VideoSegmentMemory(w->videoSegment, w->page);
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case 13:
        w->col = w->left;
        break;
      case 10:
        LineFeed(*w, mem);
        break;
      case 8:
        // Moves the cursor only; the character it lands on stays.
        if (w->col > w->left) --w->col;
        break;
      case 9: {
        // Stops lie every tabWidth columns from the window's left edge. With left = 4 and col = 4
        // the stop is 4 + (0 / 8 + 1) * 8 = 12, which is column 13 on the screen.
        const int stop = w->left + ((w->col - w->left) / w->tabWidth + 1) * w->tabWidth;
        if (stop > w->right) {
          w->col = w->left;
          LineFeed(*w, mem);
        } else {
          w->col = stop;
        }
        break;
      }
      case 7:
        SoundBell();
        break;
      case 12:
        ClearWindow(*w, mem);
        break;
      default:
        if (w->ansi)
          PutAnsi(*w, mem, c);
        else
          PutPlain(*w, mem, c);
        break;
    }
  }
  // The hardware cursor is placed once per write, not for each character.
  PlaceHardwareCursor(*w);
}

// On an error row and col keep the caller's values.
KEY_PATH void WinGetCursor(int window, int& row, int& col, int& result) {
  Window* w = LookupDefined(window, result);
  if (!w) return;
  row = w->row + 1;
  col = w->col + 1;
}

void WinSetCursor(int window, int row, int col, int& result) {
  Window* w = LookupDefined(window, result);
  if (!w) return;
  w->row = std::clamp(row - 1, w->top, w->bottom);
  w->col = std::clamp(col - 1, w->left, w->right);
  PlaceHardwareCursor(*w);
}

void WinClear(int window, int& result) {
  Window* w = LookupDefined(window, result);
  if (!w) return;
  ClearWindow(*w, VideoSegmentMemory(w->videoSegment, w->page));
  PlaceHardwareCursor(*w);
}

KEY_PATH void WinSetAttribute(int window, int attribute, int& result) {
  Window* w = Lookup(window, result);
  if (w) w->attribute = static_cast<uint8_t>(attribute);
}

// Gives 7 for an undefined window even if WinSetAttribute has already stored another value in it.
int WinGetAttribute(int window) {
  int result = 0;
  Window* w = Lookup(window, result);
  return w && w->defined ? w->attribute : 0x07;
}

void SoundMode(Sound mode) { state.soundMode = mode; }

void SoundBell() {
  if (state.soundMode != Sound::kSilent) ConsoleBell();
}

// Leaves video memory, hardware cursor and displayed segment alone; ResetVideo restores those.
void WinResetAll() { state = WindowState{}; }
