#include "devlib/video.h"

#include <cstring>

namespace {

uint8_t colourMemory[kSegmentBytes];
uint8_t monoMemory[kSegmentBytes];

uint16_t displayedSegment = kColourSegment;

struct CursorPos {
  int row = 0;
  int col = 0;
};
CursorPos pageCursor[kVideoPages];
bool cursorVisible = true;

// A mode set leaves every cell a blank in light grey on black.
void BlankSegment(uint8_t* mem) {
  for (int i = 0; i < kSegmentBytes; i += 2) {
    mem[i] = ' ';
    mem[i + 1] = 0x07;
  }
}

// Each segment is blanked when it is first used after a mode set, not at
// the start: a segment nobody writes (the monochrome one, on this colour
// adapter) never takes memory.
bool colourLaidOut = false;
bool monoLaidOut = false;

}  // namespace

uint8_t* VideoSegmentMemory(uint16_t segment) {
  const bool mono = segment == kMonoSegment;
  uint8_t* mem = mono ? monoMemory : colourMemory;
  bool& laidOut = mono ? monoLaidOut : colourLaidOut;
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

uint16_t DisplayedSegment() { return displayedSegment; }

void SetDisplayedSegment(uint16_t segment) { displayedSegment = segment; }

void SetHardwareCursor(int page, int row, int col) {
  if (page < 0 || page >= kVideoPages) return;
  if (row < 0) row = 0;
  if (row >= kScreenRows) row = kScreenRows - 1;
  if (col < 0) col = 0;
  if (col >= kScreenCols) col = kScreenCols - 1;
  pageCursor[page] = CursorPos{row, col};
}

void GetHardwareCursor(int* row, int* col) {
  if (row) *row = pageCursor[0].row;
  if (col) *col = pageCursor[0].col;
}

void SetHardwareCursorVisible(bool visible) { cursorVisible = visible; }

bool HardwareCursorVisible() { return cursorVisible; }

void ResetVideo() {
  colourLaidOut = false;
  monoLaidOut = false;
  displayedSegment = kColourSegment;
  for (auto& c : pageCursor) c = CursorPos{};
  cursorVisible = true;
}
