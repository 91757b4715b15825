// Text-mode video memory: 4 pages of 80 x 25 cells, two bytes a cell (glyph,
// attribute), page n at offset n * 4096 of its segment. The colour segment
// 0xB800 and the monochrome segment 0xB000 are separate byte arrays.
#pragma once

#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kVideoPages = 4;
constexpr int kPageBytes = 4096;              // distance between pages
constexpr int kScreenBytes = kScreenRows * kScreenCols * 2;  // 4000
constexpr int kSegmentBytes = kVideoPages * kPageBytes;      // 16384
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

// The bytes of a video segment (any segment other than 0xB000 is 0xB800's),
// from its start, with page `page` laid out: each page is blank after a mode
// set until it is first used, and only the pages used take memory.
uint8_t* VideoSegmentMemory(uint16_t segment, int page = 0);
// The same with every page that [offset, offset + length) reaches laid out.
uint8_t* VideoSegmentBytes(uint16_t segment, int offset, int length);
// The BIOS equipment word: the local console is always a colour adapter.
uint16_t BiosEquipmentWord();
// True when the equipment word names a monochrome adapter (bits 4 and 5 set).
bool MonochromeAdapter();
// Row stride the BIOS reports (characters per row).
int BiosScreenColumns();
// The segment of page 0 the console shows (0xB800 unless a window moved it).
uint16_t DisplayedSegment();
void SetDisplayedSegment(uint16_t segment);
// Hardware cursor (0-based, on the displayed page) and its visibility.
void SetHardwareCursor(int page, int row, int col);
void GetHardwareCursor(int* row, int* col);
void SetHardwareCursorVisible(bool visible);
bool HardwareCursorVisible();
// Clears all video memory and the cursor (tests start from a blank PC).
void ResetVideo();
