// The score-file loader, the period check and the recording of a result.
// Input: "SCO\x1ESCR\x1EHSC\x1EHSW\x1Econtrol": the four files as found in the
// door directory, then control bytes: the first says which files are missing
// (bits 0-3) and whether a game is recorded (bit 4), the second the day of
// the month, the third the score (0 or 500 to 5000 in steps of 25), the rest
// the caller's name. Whatever the files held, every file the door wrote
// loads again without a complaint.
#include <filesystem>
#include <string>
#include <vector>

#include "devlib/text.h"
#include "game/game_result.h"
#include "game/score_files.h"
#include "fuzz_support.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

namespace {

const char* const kFiles[] = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchDirectory();
  EmptyScratchDirectory();
  std::vector<std::string> parts = SplitInput(data, size, 5);
  const std::string& control = parts[4];
  auto byte = [&](size_t at) { return at < control.size() ? static_cast<uint8_t>(control[at]) : 0; };
  for (int i = 0; i < 4; ++i)
    if (!(byte(0) & (1 << i))) TempDirCwd::Write(kFiles[i], parts[i]);

  TestSession session;
  SetScoreStartDay(byte(1) % 31 + 1);
  RunUntilDoorEnds([&] {
    ScoreRecords records;
    LoadScoreFiles(&records);
    if (!std::filesystem::exists(kFiles[0])) CreateScoreFiles();
    CheckScorePeriod();
    if (byte(0) & 16) {
      GameResult result;
      result.userName = control.size() > 3 ? control.substr(3) : "JOHN SMITH";
      const int steps = byte(2) % 182;  // 0: unsolved, else 500 + 25 * (steps - 1)
      result.finalScore = steps == 0 ? 0 : 500 + 25 * (steps - 1);
      result.solved = steps != 0;
      result.scoreText = steps == 0 ? "0" : Trim(NumberText(result.finalScore));
      RecordGameResult(result);
    }
  });

  // A file the door wrote holds no fault: loading it keeps no bad copy.
  bool written[4] = {};
  for (int i = 0; i < 4; ++i) {
    const bool given = !(byte(0) & (1 << i));
    written[i] = std::filesystem::exists(kFiles[i]) && (!given || TempDirCwd::Read(kFiles[i]) != parts[i]);
    std::filesystem::remove(std::string(kFiles[i]) + ".BAD");
  }
  RunUntilDoorEnds([] {
    ScoreRecords records;
    LoadScoreFiles(&records);
  });
  for (int i = 0; i < 4; ++i) {
    Require(!written[i] || !std::filesystem::exists(std::string(kFiles[i]) + ".BAD"),
            std::string(kFiles[i]) + " as the door wrote it does not load cleanly");
  }
  return 0;
}
