// Writing typical door output into window 1: a colour change every eight
// characters and line ends that scroll the window.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "devlib/video.h"
#include "devlib/window.h"
#include "door/start_door.h"

namespace {

std::vector<std::string> DoorLines() {
  static const char* kColours[] = {"\x1B[1;33m", "\x1B[0;36m", "\x1B[1;37;44m", "\x1B[0;32m", "\x1B[1;31m"};
  std::vector<std::string> lines;
  for (int l = 0; l < 100; ++l) {
    std::string line;
    for (int chunk = 0; chunk < 9; ++chunk) {
      line += kColours[(l + chunk) % 5];
      line += std::string("Guess #") + static_cast<char>('0' + chunk);
    }
    line += "\r\n";
    lines.push_back(line);
  }
  return lines;
}

void SetUpWindows() {
  ResetVideo();
  WinResetAll();
  DefineDoorWindows();
  int r = 0;
  WinSetCursor(1, 23, 1, r);  // every line end scrolls
}

void BM_WinWriteDoorLines(benchmark::State& state) {
  const std::vector<std::string> lines = DoorLines();
  SetUpWindows();
  int64_t bytes = 0;
  int r = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      WinWrite(1, line, r);
      bytes += static_cast<int64_t>(line.size());
    }
    benchmark::DoNotOptimize(VideoSegmentMemory(kColourSegment)[0]);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WinWriteDoorLines);

// The same text as one long write (a display file shown at once).
void BM_WinWriteOneBlock(benchmark::State& state) {
  std::string block;
  for (const std::string& line : DoorLines()) block += line;
  SetUpWindows();
  int r = 0;
  for (auto _ : state) {
    WinWrite(1, block, r);
    benchmark::DoNotOptimize(VideoSegmentMemory(kColourSegment)[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_WinWriteOneBlock);

}  // namespace

BENCHMARK_MAIN();
