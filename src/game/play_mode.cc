#include "game/play_mode.h"

#include "devlib/text.h"
#include "records/caller_info.h"
#include "termio/output.h"
#include "termio/plain_text.h"

namespace {

// Only a caller whose terminal has ANSI has a board to go back to.
bool CanSwitch(const PlayOptions& play) { return play.allowPlain && callerInfo.ansi != 0; }

}  // namespace

PlayOptions PlayOptionsOf(const PlaySettings& words) {
  PlayOptions options;
  options.allowPlain = words.plain == "allow";
  options.letters = words.letters == "on";
  return options;
}

bool StartPlainPlay(const PlayOptions& play) {
  if (!play.allowPlain) return false;
  SetPlainText(true);
  return true;
}

std::string SwitchKeyChoice(const PlayOptions& play, const char* separator) {
  if (!CanSwitch(play)) return "";
  return std::string("<") + kSwitchModeKey + (PlainText() ? "> colour" : ">ext only") + separator;
}

bool SwitchPlayMode(const PlayOptions& play, const std::string& key) {
  if (!CanSwitch(play) || key.size() != 1 || UpperChar(key[0]) != kSwitchModeKey) return false;
  // Each side of the switch hears of it in its own form: plain text in the
  // terminal's plain colours, or the board's colours.
  if (PlainText()) {
    NewLines(1);
    SetPlainText(false);
    PrintText("@X0F The colour board from now on.@X07", 1);
  } else {
    PrintText("@X07", 1);
    SetPlainText(true);
    PrintText(" Plain text from now on; T brings the colour board back.", 1);
  }
  return true;
}
