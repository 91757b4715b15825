// The window writer and its ANSI interpreter. The first five bytes choose the
// window's page and corners (any value: the writer keeps them on the screen),
// the sixth its modes; the rest is written in pieces cut at 0x1E, so that a
// sequence may span two writes. After every write the cursor is inside the
// window and no byte of video memory outside the window has changed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devlib/video.h"
#include "devlib/window.h"
#include "fuzz_support.h"

namespace {

struct Rect {
  int top, left, bottom, right;  // 1-based, inclusive
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetVideo();
  WinResetAll();
  SoundMode(Sound::kSilent);
  int result = 0;
  const int page = ByteAt(data, size, 0) % 4;
  // Corners from -3 to 84: past every edge of the screen too.
  auto corner = [&](size_t at) { return static_cast<int>(ByteAt(data, size, at) % 88) - 3; };
  const int top = corner(1), left = corner(2), bottom = corner(3), right = corner(4);
  const uint8_t modes = ByteAt(data, size, 5);
  WinDefine(1, page, top, left, bottom, right, result);
  Require(result == kWinOk, "ansi window: definition refused");
  if (modes & 1) WinAnsiOn(1, result);
  if (modes & 2) WinWrapOn(1, result);
  WinSetAttribute(1, modes, result);

  // The rectangle: the screen's clamp of the corners, as the writer does it.
  auto clampRow = [](int v) { return v < 1 ? 1 : v > kScreenRows ? kScreenRows : v; };
  auto clampCol = [](int v) { return v < 1 ? 1 : v > kScreenCols ? kScreenCols : v; };
  Rect r{std::min(clampRow(top), clampRow(bottom)), std::min(clampCol(left), clampCol(right)),
         std::max(clampRow(top), clampRow(bottom)), std::max(clampCol(left), clampCol(right))};

  // Every byte outside the window's cells, in both segments, must stay.
  const size_t skip = size < 6 ? size : 6;
  std::vector<std::string> pieces = SplitInput(data + skip, size - skip, 16);
  uint8_t* colour = VideoSegmentBytes(kColourSegment, 0, kSegmentBytes);
  uint8_t* mono = VideoSegmentBytes(kMonoSegment, 0, kSegmentBytes);
  for (int i = 0; i < kSegmentBytes; ++i) colour[i] = mono[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> colourBefore(colour, colour + kSegmentBytes);
  std::vector<uint8_t> monoBefore(mono, mono + kSegmentBytes);
  auto inside = [&](int offset) {
    const int at = offset - page * kPageBytes;
    if (at < 0 || at >= kScreenBytes) return false;
    const int row = at / 2 / kScreenCols + 1, col = at / 2 % kScreenCols + 1;
    return row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
  };

  for (const std::string& piece : pieces) {
    WinWrite(1, piece, result);
    Require(result == kWinOk, "ansi window: write refused");
    int row = 0, col = 0;
    WinGetCursor(1, row, col, result);
    Require(row >= r.top && row <= r.bottom && col >= r.left && col <= r.right, "ansi window: cursor outside the window");
  }
  Require(std::memcmp(monoBefore.data(), mono, kSegmentBytes) == 0, "ansi window: monochrome segment written");
  for (int i = 0; i < kSegmentBytes; ++i) {
    if (!inside(i)) Require(colour[i] == colourBefore[i], "ansi window: a byte outside the window changed");
  }
  return 0;
}
