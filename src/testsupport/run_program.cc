#include "testsupport/run_program.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/run_command.h"

int RunProgram(const std::vector<std::string>& words) { return RunCommandLine(ReadCommandLine(words)); }

std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = line.find_first_not_of(' '); at != std::string::npos; at = line.find_first_not_of(' ', at)) {
    const size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}
