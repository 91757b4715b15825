#include "game/peg_wait.h"

#include <string>

#include "devlib/key_path.h"
#include "devlib/text.h"
#include "termio/key_wait.h"
#include "game/colours.h"
#include "game/hidden_code.h"

KEY_PATH int ReadPeg(double monotonicDeadline, char extraKey) {
  // The caller's time runs out at a peg prompt as anywhere else. The try's
  // deadline stands in for the inactivity limit, and the sysop's function
  // keys are no pegs: they are ignored here like any other key.
  KeyWaitLive live;
  for (;;) {
    const WaitedKey got = WaitForKey(monotonicDeadline, live);
    if (got.key.empty()) return kPegTimedOut;
    if (got.key.size() == 1 && got.key[0] == kQuitKey) return kPegQuit;
    if (extraKey != 0 && got.key.size() == 1 && UpperChar(got.key[0]) == UpperChar(extraKey))
      return kPegExtraKey;
    int colour = KeyToColour(got.key);
    if (colour != 0) return colour;
  }
}
