// Which web files of [web] may be written: each is judged by the file a
// write would replace (links followed, as every write of the door follows
// them), not by how its key spells it. A web file may not be one of the
// door's own files, the drop file, a bulletin, the settings file, the
// template, or the file of an earlier web key; nor may its name hold a
// control byte. A key that fails is left out with a sentence for the sysop
// (a notice at a change, a PROBLEM in --check); the others are written.
#pragma once

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/settings_file.h"

// A file a web file must never replace: what it is, for the sysop, and its
// name as the door names it.
struct GuardedFile {
  std::string what;
  std::string name;
};

// The guarded files besides the door's own: the drop file, the bulletins of
// the configuration `game`, the settings file (named `settingsFile`).
std::vector<GuardedFile> GuardedFiles(const GameConfig& game, const std::string& settingsFile);

struct WebTarget {
  const char* key;   // "html", "fragment", "json"
  std::string name;  // as [web] gives it
};

// The web keys that may be written, in the order html, fragment, json; one
// sentence in *refused for each key left out.
std::vector<WebTarget> WritableWebFiles(const WebSettings& web, const std::vector<GuardedFile>& guarded,
                                        std::vector<std::string>* refused);
