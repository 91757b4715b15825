/*
 * Checks lookups against the installed terminal database, which must hold xterm and vt100 entries.
 */
#include "devlib/terminal_type.h"

#include <gtest/gtest.h>

TEST(TerminalType, KnownAndUnknownTypes) {
  EXPECT_TRUE(TerminalTypeKnown("xterm"));
  EXPECT_TRUE(TerminalTypeKnown("vt100"));
  EXPECT_FALSE(TerminalTypeKnown("no-such-terminal-type"));
  EXPECT_FALSE(TerminalTypeKnown(""));
}
