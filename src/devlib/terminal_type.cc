// Kept apart from the console: the terminal database's header defines
// macros with common names.
#include "devlib/terminal_type.h"

#include <curses.h>
#include <term.h>

bool TerminalTypeKnown(const std::string& term) {
  if (term.empty()) return false;
  int err = 0;
  TERMINAL* saved = cur_term;
  // Only the entry is looked up: no output, and the size is not asked.
  if (setupterm(term.c_str(), -1, &err) != OK) {
    set_curterm(saved);
    return false;
  }
  TERMINAL* looked = set_curterm(saved);
  del_curterm(looked);
  return true;
}
