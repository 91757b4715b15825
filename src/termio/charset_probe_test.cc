#include "termio/charset_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "termio/charset.h"
#include "termio/key_wait.h"
#include "testsupport/scripted_clock.h"
#include "testsupport/session.h"

namespace {

const std::string kProbeSent = "\r\xEF\xBB\xBF\x1B[6n";
const std::string kEraseSent = "\r   \r";

// The start-up probe against terminals that answer in various ways; the
// answer (or the keys typed meanwhile) arrives after `after` seconds.
struct ProbeCase {
  const char* what;
  std::string typed;
  double after;
  CallerCharset chosen;
  std::string keys;  // what the game reads afterwards, in CP437
};

TEST(ProbeCallerCharset, DecidesByTheReportedColumn) {
  const ProbeCase cases[] = {
      {"UTF-8 terminal", "\x1B[7;1R", 0.1, CallerCharset::kUtf8, ""},
      {"UTF-8, space counted", "\x1B[7;2R", 0.1, CallerCharset::kUtf8, ""},
      {"CP437 terminal", "\x1B[7;4R", 0.1, CallerCharset::kCp437, ""},
      {"keys around the answer", "ab\x1B[7;1Rc", 0.5, CallerCharset::kUtf8, "abc"},
      {"UTF-8 keys typed meanwhile", "\xC3\xA9\x1B[7;1R", 0.5, CallerCharset::kUtf8, "\x82"},
      {"keys, no answer", "xy", 0.2, CallerCharset::kCp437, "xy"},
      {"answer too late", "\x1B[7;1Rz", 1.5, CallerCharset::kCp437, "z"},
  };
  for (const ProbeCase& c : cases) {
    TestSession s(/*remote=*/true);
    ScriptedClock clock;
    clock.At(c.after, [&] { s.CallerSends(c.typed); });
    SetCallerCharset(CallerCharset::kAuto);
    ProbeCallerCharset();
    EXPECT_EQ(CallerCharsetSetting(), c.chosen) << c.what;
    EXPECT_LE(clock.Elapsed(), 1.0) << c.what;
    EXPECT_EQ(s.CallerReceived(), kProbeSent + kEraseSent) << c.what;
    // A late answer comes while the game already waits for keys.
    std::string keys;
    for (std::string k = WaitKey(clock.MonotonicSeconds() + 2); !k.empty();
         k = WaitKey(clock.MonotonicSeconds() + 0.1)) {
      keys += k;
    }
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST(ProbeCallerCharset, APlainOrLocalCallerIsNotAsked) {
  for (const bool remote : {true, false}) {
    TestSession s(remote, /*ansi=*/remote ? false : true);
    SetCallerCharset(CallerCharset::kAuto);
    ProbeCallerCharset();
    EXPECT_EQ(CallerCharsetSetting(), CallerCharset::kCp437);
    EXPECT_EQ(s.CallerReceived(), "");
  }
}

}  // namespace
