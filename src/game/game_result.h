// What a finished game hands to the score files.
#pragma once

#include <string>

struct GameResult {
  std::string userName;
  double finalScore = 0;  // 0, or 500..5000 in steps of 25
  std::string scoreText;  // last four characters of NumberText(score), or "0"
  bool solved = false;
};
