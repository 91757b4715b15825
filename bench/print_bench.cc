// PrintText of a full screen of colour-coded text (a game board of ten rows
// of pegs inside a frame) to a remote caller on a socketpair: /0/x a CP437
// caller, /1/x a caller on a UTF-8 terminal (the same screen, up to three
// bytes a character); /x/0 a plain line, /x/1 a telnet line (0xFF doubled,
// the caller's commands removed).
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "devlib/cp437.h"
#include "termio/charset.h"
#include "termio/output.h"
#include "testsupport/session.h"

namespace {

std::vector<std::string> Board() {
  std::vector<std::string> lines;
  lines.push_back("@X0B" + std::string(1, cp437::kDoubleTopLeft) + std::string(76, cp437::kDoubleHorizontal) + cp437::kDoubleTopRight);
  lines.push_back("@X0B" + std::string(1, cp437::kDoubleVertical) + "@X0F  TRY   GUESS                 " +
                  "STARS            SCORE                     @X0B" + cp437::kDoubleVertical);
  const char* pegColours[] = {"@X0C", "@X0A", "@X0E", "@X09", "@X0D", "@X0B", "@X06", "@X0F"};
  for (int row = 0; row < 20; ++row) {
    std::string line = "@X0B" + std::string(1, cp437::kDoubleVertical) + "@X0F  " + (row < 9 ? " " : "") +
                       std::to_string(row + 1) + "    ";
    for (int peg = 0; peg < 4; ++peg) {
      line += pegColours[(row + peg) % 8];
      line += std::string(3, cp437::kFullBlock) + "  ";
    }
    line += "@X0C* * @X0A* *    @X0E  1250" + std::string(22, ' ') + "@X0B" + cp437::kDoubleVertical;
    lines.push_back(line);
  }
  lines.push_back("@X0B" + std::string(1, cp437::kDoubleBottomLeft) + std::string(76, cp437::kDoubleHorizontal) + cp437::kDoubleBottomRight);
  return lines;
}

void BM_PrintBoardToRemoteCaller(benchmark::State& state) {
  TestSession s(/*remote=*/true, /*ansi=*/true, state.range(1) ? "+telnet" : "");
  SetCallerCharset(state.range(0) == 1 ? CallerCharset::kUtf8 : CallerCharset::kCp437);
  s.CallerReceived();  // the telnet greeting
  const std::vector<std::string> board = Board();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : board) PrintText(line, 1);
    state.PauseTiming();
    bytes += s.CallerReceived().size();
    state.ResumeTiming();
  }
  state.counters["callerBytesPerScreen"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PrintBoardToRemoteCaller)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
