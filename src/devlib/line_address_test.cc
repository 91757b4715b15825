#include "devlib/line_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseLineAddress, KindsTargetsAndTelnet) {
  const struct {
    const char* setting;
    LineKind kind;
    const char* target;
    int readFd, writeFd, telnet;
  } cases[] = {
      {"", LineKind::kNone, "", -1, -1, kLineTelnetOff},
      {"+telnet", LineKind::kNone, "", -1, -1, kLineTelnetFull},
      {"/dev/ttyS0", LineKind::kDevice, "/dev/ttyS0", -1, -1, kLineTelnetOff},
      {"stdio", LineKind::kDescriptors, "stdio", 0, 1, kLineTelnetOff},
      {"fd:5", LineKind::kDescriptors, "fd:5", 5, 5, kLineTelnetOff},
      {"fd:3,4+telnet-passive", LineKind::kDescriptors, "fd:3,4", 3, 4, kLineTelnetPassive},
      {"fd:x", LineKind::kBadDescriptors, "fd:x", -1, -1, kLineTelnetOff},
      {"fd:-1", LineKind::kBadDescriptors, "fd:-1", -1, -1, kLineTelnetOff},
      {"tcp:[::1]:2323+telnet", LineKind::kTcp, "[::1]:2323", -1, -1, kLineTelnetFull},
      {"unix:/run/bbs.sock", LineKind::kUnix, "/run/bbs.sock", -1, -1, kLineTelnetOff},
      // A connection needs a host and a port 1-65535, a socket a path.
      {"tcp:bbs:65535", LineKind::kTcp, "bbs:65535", -1, -1, kLineTelnetOff},
      {"tcp:127.0.0.1:99999", LineKind::kBadConnection, "127.0.0.1:99999", -1, -1, kLineTelnetOff},
      {"tcp:127.0.0.1:0", LineKind::kBadConnection, "127.0.0.1:0", -1, -1, kLineTelnetOff},
      {"tcp::23", LineKind::kBadConnection, ":23", -1, -1, kLineTelnetOff},
      {"tcp:[]:23", LineKind::kBadConnection, "[]:23", -1, -1, kLineTelnetOff},
      {"tcp:", LineKind::kBadConnection, "", -1, -1, kLineTelnetOff},
      {"tcp:bbs", LineKind::kBadConnection, "bbs", -1, -1, kLineTelnetOff},
      {"tcp:bbs:telnet", LineKind::kBadConnection, "bbs:telnet", -1, -1, kLineTelnetOff},
      {"unix:+telnet", LineKind::kBadConnection, "", -1, -1, kLineTelnetFull},
      // Both suffixes (a variable's and the caller line's): the fuller wins.
      {"fd:7+telnet+telnet-passive", LineKind::kDescriptors, "fd:7", 7, 7, kLineTelnetFull},
  };
  for (const auto& c : cases) {
    const LineAddress a = ParseLineAddress(c.setting);
    EXPECT_EQ(a.kind, c.kind) << c.setting;
    EXPECT_EQ(a.target, c.target) << c.setting;
    EXPECT_EQ(a.written, c.setting);
    if (c.kind == LineKind::kDescriptors) {
      EXPECT_EQ(a.readFd, c.readFd) << c.setting;
      EXPECT_EQ(a.writeFd, c.writeFd) << c.setting;
    }
    EXPECT_EQ(a.telnet, c.telnet) << c.setting;
  }
}

// A variable that is set but empty names no line; an unset one is none.
TEST(ParseLineSetting, AnEmptySettingIsNotTheDefault) {
  EXPECT_EQ(ParseLineSetting("").kind, LineKind::kEmpty);
  EXPECT_FALSE(LineAddressUsable(ParseLineSetting("")));
  EXPECT_EQ(ParseLineSetting("fd:3").kind, LineKind::kDescriptors);
  EXPECT_EQ(ParseLineAddress("").kind, LineKind::kNone);
}

TEST(WithCallerLine, ANamedLineStandsInAndASuffixAddsTelnet) {
  const LineAddress own = ParseLineAddress("fd:3+telnet-passive");
  // An empty caller setting names no line and adds no telnet: the own text comes back unchanged.
  EXPECT_EQ(WithCallerLine(own, ParseLineAddress("")).written, "fd:3+telnet-passive");
  EXPECT_EQ(WithCallerLine(own, ParseLineAddress("stdio")).written, "stdio");
  // Full telnet stands last here and first in the table's fd:7 row; it wins in either order.
  const LineAddress added = WithCallerLine(own, ParseLineAddress("+telnet"));
  EXPECT_EQ(added.written, "fd:3+telnet-passive+telnet");
  EXPECT_EQ(added.telnet, kLineTelnetFull);
  // A suffix alone makes no line: without an own line the result stays empty, written included.
  EXPECT_TRUE(WithCallerLine(LineAddress{}, ParseLineAddress("+telnet")).empty());
}

}  // namespace
