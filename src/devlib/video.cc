#include "devlib/video.h"

#include <cstring>

namespace {

uint8_t colourMemory[kSegmentBytes];
uint8_t monoMemory[kSegmentBytes];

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
  // Each segment is blanked when it is first used after a mode set, not at
  // the start: a segment nobody writes (the monochrome one, on this colour
  // adapter) never takes memory.
  bool colourLaidOut = false;
  bool monoLaidOut = false;
};

VideoState state;

// A mode set leaves every cell a blank in light grey on black.
void BlankSegment(uint8_t* mem) {
  for (int i = 0; i < kSegmentBytes; i += 2) {
    mem[i] = ' ';
    mem[i + 1] = 0x07;
  }
}

}  // namespace

uint8_t* VideoSegmentMemory(uint16_t segment) {
  const bool mono = segment == kMonoSegment;
  uint8_t* mem = mono ? monoMemory : colourMemory;
  bool& laidOut = mono ? state.monoLaidOut : state.colourLaidOut;
  if (!laidOut) {
    BlankSegment(mem);
    laidOut = true;
  }
  return mem;
}

// Bits 4-5 = 10: an 80 x 25 colour adapter; bit 0: a diskette drive.
uint16_t BiosEquipmentWord() { return 0x0021; }

bool MonochromeAdapter() { return (BiosEquipmentWord() & 0x30) == 0x30; }

int BiosScreenColumns() { return kScreenCols; }

uint16_t DisplayedSegment() { return state.displayedSegment; }

void SetDisplayedSegment(uint16_t segment) { state.displayedSegment = segment; }

void SetHardwareCursor(int page, int row, int col) {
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

void SetHardwareCursorVisible(bool visible) { state.cursorVisible = visible; }

bool HardwareCursorVisible() { return state.cursorVisible; }

void ResetVideo() { state = VideoState{}; }
