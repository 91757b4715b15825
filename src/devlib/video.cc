#include "devlib/video.h"

#include <cstring>

#include "devlib/key_path.h"
#include "devlib/page_buffer.h"

namespace {

// Each video page on a memory page of its own, so that a page nobody uses
// takes no memory.
PAGE_BUFFER uint8_t colourMemory[kSegmentBytes];
PAGE_BUFFER uint8_t monoMemory[kSegmentBytes];

struct CursorPos {
  int row = 0;
  int col = 0;
};

// Everything of the adapter but the memory, whose blank is laid out on
// first use after a mode set.
struct VideoState {
  uint16_t displayedSegment = kColourSegment;
  CursorPos pageCursor[kVideoPages];
  bool cursorVisible = true;
  // Each page of a segment is blanked when it is first used after a mode
  // set, not at the start: a page nobody writes (the monochrome segment on
  // this colour adapter, the pages a door never shows) never takes memory.
  // One bit a page.
  unsigned colourPagesLaidOut = 0;
  unsigned monoPagesLaidOut = 0;
};

VideoState state;

// A mode set leaves every cell a blank in light grey on black.
void BlankPage(uint8_t* page) {
  for (int i = 0; i < kPageBytes; i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
}

}  // namespace

KEY_PATH uint8_t* VideoSegmentBytes(uint16_t segment, int offset, int length) {
  const bool mono = segment == kMonoSegment;
  uint8_t* mem = mono ? monoMemory : colourMemory;
  unsigned& laidOut = mono ? state.monoPagesLaidOut : state.colourPagesLaidOut;
  const int first = offset < 0 ? 0 : offset / kPageBytes;
  const int end = offset + length > kSegmentBytes ? kSegmentBytes : offset + length;
  for (int page = first; page < kVideoPages && page * kPageBytes < end; ++page) {
    if (laidOut & (1u << page)) continue;
    BlankPage(mem + page * kPageBytes);
    laidOut |= 1u << page;
  }
  return mem;
}

KEY_PATH uint8_t* VideoSegmentMemory(uint16_t segment, int page) {
  return VideoSegmentBytes(segment, page * kPageBytes, kScreenBytes);
}

// Bits 4-5 = 10: an 80 x 25 colour adapter; bit 0: a diskette drive.
uint16_t BiosEquipmentWord() { return 0x0021; }

bool MonochromeAdapter() { return (BiosEquipmentWord() & 0x30) == 0x30; }

int BiosScreenColumns() { return kScreenCols; }

KEY_PATH uint16_t DisplayedSegment() { return state.displayedSegment; }

void SetDisplayedSegment(uint16_t segment) { state.displayedSegment = segment; }

KEY_PATH void SetHardwareCursor(int page, int row, int col) {
  if (page < 0 || page >= kVideoPages) return;
  if (row < 0) row = 0;
  if (row >= kScreenRows) row = kScreenRows - 1;
  if (col < 0) col = 0;
  if (col >= kScreenCols) col = kScreenCols - 1;
  state.pageCursor[page] = CursorPos{row, col};
}

void GetHardwareCursor(int* row, int* col) {
  if (row) *row = state.pageCursor[0].row;
  if (col) *col = state.pageCursor[0].col;
}

KEY_PATH void SetHardwareCursorVisible(bool visible) { state.cursorVisible = visible; }

bool HardwareCursorVisible() { return state.cursorVisible; }

void ResetVideo() { state = VideoState{}; }
