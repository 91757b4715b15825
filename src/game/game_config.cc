#include "game/game_config.h"

#include "devlib/dos.h"
#include "termio/error_log.h"
#include "termio/notice.h"

namespace {

// A number as a sysop would write it: blanks, an optional sign, digits with
// an optional decimal point; anything may follow after a blank.
bool StartsWithNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  }
  return digits && (i == text.size() || text[i] == ' ');
}

}  // namespace

void ReadGameConfig(TextReader& file, GameConfig& config, std::vector<std::string>* problems) {
  auto problem = [problems](const std::string& text) {
    if (problems) problems->push_back(text);
  };
  // Line 5 is taken as a text item and then as a number, so that a remark
  // after the number ("3 games") cannot shift the two paths that follow.
  std::string item;
  if (!file.IsOpen() || !file.ReadItem(&item)) {
    config.gamesPerRun = kDefaultGamesPerRun;
    problem("Configuration line 5 (games per run) is missing; allowing " +
            Trim(NumberText(kDefaultGamesPerRun)) + " games.");
  } else if (!StartsWithNumber(item)) {
    config.gamesPerRun = kDefaultGamesPerRun;
    problem("Configuration line 5 (games per run) is not a number: \"" + item + "\"; allowing " +
            Trim(NumberText(kDefaultGamesPerRun)) + " games.");
  } else {
    config.gamesPerRun = TextValue(item);
  }

  const char* what[2] = {"6 (plain bulletin file)", "7 (colour bulletin file)"};
  std::string* paths[2] = {&config.plainBulletinPath, &config.colourBulletinPath};
  for (int i = 0; i < 2; ++i) {
    paths[i]->clear();
    if (!file.IsOpen() || !file.ReadItem(paths[i]) || Trim(*paths[i]).empty()) {
      paths[i]->clear();
      problem(std::string("Configuration line ") + what[i] +
              " is missing; that bulletin will not be written.");
    }
  }
}

bool CheckRequiredFiles(std::string* missing) {
  bool config = FileIsThere("ZEDEZU*.CFG");
  bool instructions = FileIsThere("ZEDEZU.INS");
  if (missing) {
    missing->clear();
    if (!config) *missing = "ZEDEZU*.CFG";
    if (!instructions) *missing += std::string(missing->empty() ? "" : " and ") + "ZEDEZU.INS";
  }
  return config && instructions;
}

void LogSetupError(const std::string& header) { RecordInErrorLog(header, "Missing File"); }

void LogGameError(const std::string& header, const std::string& what) { RecordInErrorLog(header, what); }
