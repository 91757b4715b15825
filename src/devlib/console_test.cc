// The live console on a pseudo-terminal: what reaches the terminal, keys
// typed on it, leaving and re-entering console mode, and closing.
#include "devlib/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "devlib/console_terminal.h"
#include "devlib/video.h"
#include "devlib/window.h"

namespace {

// Everything the terminal has been sent until it goes quiet.
std::string Drain(int master) {
  std::string got;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) return got;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

void Type(int master, const std::string& bytes) {
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  struct pollfd p = {ConsoleKeyFd(), POLLIN, 0};
  poll(&p, 1, 1000);
}

TEST(Console, LiveOnAPseudoTerminal) {
  int master = -1, slave = -1;
  struct winsize ws = {25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  FILE* out = fdopen(slave, "w");
  FILE* in = fdopen(dup(slave), "r");
  ResetVideo();
  WinResetAll();
  int r = 0;
  WinDefine(1, 0, 1, 1, 23, 80, r);
  WinAnsiOn(1, r);
  WinWrite(1, "\x1B[1;33;44m\xC9\xCD\xBB\x1B[0m ok", r);
  ASSERT_TRUE(ConsoleOpenOn(out, in, "xterm-256color"));
  EXPECT_TRUE(ConsoleActive());
  EXPECT_EQ(ConsoleKeyFd(), fileno(in));

  const std::string first = Drain(master);
  EXPECT_NE(first.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos) << "box glyphs in UTF-8";
  EXPECT_NE(first.find("ok"), std::string::npos);

  ConsoleRefresh();
  EXPECT_EQ(Drain(master), "") << "nothing changed, nothing sent";
  WinWrite(1, "\r\nZ", r);
  ConsoleRefresh();
  const std::string change = Drain(master);
  EXPECT_NE(change.find('Z'), std::string::npos);
  EXPECT_EQ(change.find("ok"), std::string::npos) << "only the changed cells are drawn";

  ConsoleBell();
  EXPECT_NE(Drain(master).find('\a'), std::string::npos);
  SoundMode(Sound::kSilent);
  SoundBell();
  EXPECT_EQ(Drain(master), "");
  SoundMode(Sound::kTwoTone);

  // Keys typed on the terminal.
  Type(master, "\x1B[Ax\x7F");
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), ExtendedKey(72));
  EXPECT_EQ(ConsoleReadKey(), "x");
  EXPECT_EQ(ConsoleReadKey(), "\b");
  EXPECT_EQ(ConsoleReadKey(), "");
  Type(master, "\x1B");
  EXPECT_EQ(ConsoleReadKey(), "\x1B") << "a lone ESC is the Escape key";
  LocalKeyboardPush("p");
  Type(master, "t");
  EXPECT_EQ(ConsoleReadKey(), "p") << "pushed keys come first";
  EXPECT_EQ(ConsoleReadKey(), "t");

  // Out of console mode and back: keys are left alone, the screen is redrawn.
  ConsoleSuspend();
  EXPECT_EQ(ConsoleKeyFd(), -1);
  Drain(master);
  ConsoleResume();
  EXPECT_EQ(ConsoleKeyFd(), fileno(in));
  EXPECT_NE(Drain(master).find("ok"), std::string::npos);

  ConsoleClose();
  EXPECT_FALSE(ConsoleActive());
  EXPECT_EQ(ConsoleKeyFd(), -1);
  Drain(master);
  ConsoleClose();  // a second close does nothing
  ConsoleRefresh();
  EXPECT_EQ(Drain(master), "");
  LocalKeyboardClear();
  close(master);
}

TEST(Console, HeadlessWithoutATerminal) {
  // The test's own input is not a terminal under ctest; refused anyway.
  EXPECT_FALSE(ConsoleOpen(false));
  EXPECT_FALSE(ConsoleActive());
  EXPECT_EQ(ConsoleKeyFd(), -1);
  EXPECT_EQ(ConsoleReadKey(), "");
  ConsoleRefresh();
  ConsoleBell();
  LocalKeyboardPush(ExtendedKey(kScanF8));
  EXPECT_TRUE(ConsoleKeyWaiting());
  EXPECT_EQ(ConsoleReadKey(), ExtendedKey(kScanF8));
  EXPECT_FALSE(ConsoleKeyWaiting());
}

}  // namespace
