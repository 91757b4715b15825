// Redrawing the whole local console: the pure render step, and a real
// curses redraw on an xterm-256color description writing to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devlib/console.h"
#include "devlib/console_render.h"
#include "devlib/console_terminal.h"
#include "devlib/video.h"

namespace {

// Two full screens that differ in every cell: box lines and text in a
// colour that changes every eight cells.
void FillScreen(uint8_t* mem, int variant) {
  static const uint8_t kGlyphs[] = {0xC9, 0xCD, 'Z', 'E', 0xDB, 0xB1, 'q', 0x03};
  static const uint8_t kAttributes[] = {0x1E, 0x0C, 0x8F, 0x47, 0x0A, 0x70};
  for (int cell = 0; cell < kScreenRows * kScreenCols; ++cell) {
    mem[cell * 2] = kGlyphs[(cell + variant) % 8];
    mem[cell * 2 + 1] = kAttributes[(cell / 8 + variant) % 6];
  }
}

void BM_RenderFullScreen(benchmark::State& state) {
  static uint8_t screens[2][kScreenBytes];
  FillScreen(screens[0], 0);
  FillScreen(screens[1], 1);
  RenderOutput out;
  int flip = 0;
  for (auto _ : state) {
    RenderChanges(screens[flip], screens[1 - flip], kScreenRows, kScreenCols, true, out);
    benchmark::DoNotOptimize(out.glyphs.data());
    flip = 1 - flip;
  }
}
BENCHMARK(BM_RenderFullScreen);

bool OpenOnDevNull() {
  static bool open = false;
  if (open) return true;
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  open = out && in && ConsoleOpenOn(out, in, "xterm-256color");
  return open;
}

void BM_CursesFullRedraw(benchmark::State& state) {
  if (!OpenOnDevNull()) {
    state.SkipWithError("no xterm-256color terminal description");
    return;
  }
  uint8_t* page = VideoSegmentMemory(DisplayedSegment());
  int variant = 0;
  for (auto _ : state) {
    FillScreen(page, variant);
    variant = 1 - variant;
    ConsoleRefresh();
  }
}
BENCHMARK(BM_CursesFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_RefreshUnchanged(benchmark::State& state) {
  if (!OpenOnDevNull()) {
    state.SkipWithError("no xterm-256color terminal description");
    return;
  }
  ConsoleRefresh();
  for (auto _ : state) ConsoleRefresh();
}
BENCHMARK(BM_RefreshUnchanged);

}  // namespace

BENCHMARK_MAIN();
