#include "devlib/log_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

TEST(WriteWithin, AReaderThatTakesNothingCostsTheWaitThenIsGivenUp) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // Fill the pipe, then leave its write end blocking as a log's would be.
  fcntl(p[1], F_SETFL, O_NONBLOCK);
  std::string block(4096, 'f');
  while (write(p[1], block.data(), block.size()) > 0) {
  }
  fcntl(p[1], F_SETFL, 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteWithin(p[1], "lost\n", 5, 100));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  EXPECT_LT(waited, std::chrono::seconds(2));

  // Once read, the line goes through whole.
  char buf[65536];
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  while (read(p[0], buf, sizeof buf) > 0) {
  }
  std::string text(3000, 'x');
  EXPECT_TRUE(WriteWithin(p[1], text.data(), text.size(), 100));
  EXPECT_EQ(read(p[0], buf, sizeof buf), 3000);
  close(p[0]);
  close(p[1]);
}

// A notice quoting a file's bytes reaches standard error and a LOG= FIFO
// with its control bytes shown: an ESC, an OSC title, a C1 CSI, a forged
// second line.
TEST(LogLine, ShowsControlBytes) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int saved = dup(STDERR_FILENO);
  dup2(p[1], STDERR_FILENO);
  LogLine("refused \x1b[2J\x1b]0;x\x07\x9b" "1m\r\nERROR-forged");
  dup2(saved, STDERR_FILENO);
  close(saved);
  char buf[256];
  ssize_t n = read(p[0], buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "zedezu: refused ^[[2J^[]0;x^G\\x9B1m^M^JERROR-forged\n");
  close(p[0]);
  close(p[1]);
}

}  // namespace
