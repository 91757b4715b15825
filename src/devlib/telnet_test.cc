/*
 * Runs client byte strings through the telnet decoder and compares the data and replies that come
 * out, then checks the encoder. Feed carries one TelnetState across its calls, so a command cut
 * between pieces, or a negotiation spread over several feeds, continues where it stopped. The case
 * tables repeat each input at every piece size with a fresh state, because options already agreed
 * would change the replies.
 */
#include "devlib/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace telnet;

struct Decoded {
  std::string data;
  std::string replies;
};

// Feeds the bytes in pieces of `piece` bytes (0: all at once).
Decoded Feed(TelnetState& s, const std::string& in, size_t piece = 0) {
  Decoded d;
  if (piece == 0) piece = in.size() ? in.size() : 1;
  for (size_t at = 0; at < in.size(); at += piece) {
    std::string part = in.substr(at, piece);
    // The decoder writes at most one byte per input byte, so the piece's own size is enough; n is
    // 0 when the piece is all command.
    std::string buf(part.size(), '\0');
    size_t n = TelnetDecode(s, reinterpret_cast<const uint8_t*>(part.data()), part.size(),
                            reinterpret_cast<uint8_t*>(buf.data()), &d.replies);
    d.data += buf.substr(0, n);
  }
  return d;
}

// Built from a list of chars, so the zero of kOptionBinary stays a byte and doesn't end the
// string.
std::string Cmd(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

const std::string kIacs(1, static_cast<char>(kIac));

TEST(TelnetDecode, RemovesCommandsAndKeepsDataWhereverTheReadsCut) {
  struct Case {
    const char* what;
    std::string in;
    std::string data;
  };
  // Literals are split after a hex escape where a following b would be read as another hex digit;
  // CR NUL gives its length, 4, to keep the NUL.
  const Case cases[] = {
      {"plain keys", "abc", "abc"},
      {"IAC IAC is one 0xFF", "a" + kIacs + kIacs + "b", "a\xff" "b"},
      {"a command between keys", "a" + kIacs + "\xf1" "b", "ab"},  // NOP
      {"a verb and its option", "a" + Cmd(kWill, 24) + "b", "ab"},
      {"a subnegotiation", "1" + kIacs + "\xfa\x1f\x00\x50\x00\x19" + kIacs + "\xf0" "2", "12"},
      {"IAC IAC inside a subnegotiation", kIacs + "\xfa\x18" + kIacs + kIacs + "x" + kIacs +
                                              "\xf0" "y", "y"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"a lone LF", "\n", "\n"},
      {"0xF0-0xFE as data", "\xf0\xfa\xfb\xfe", "\xf0\xfa\xfb\xfe"},
      {"a command ends a broken subnegotiation", kIacs + "\xfa\x18" "ab" + Cmd(kDo, 1) + "k",
       "k"},
  };
  for (const Case& c : cases) {
    // Size 1 cuts between every two bytes, so IAC, verb and option each arrive in a separate call.
    for (size_t piece = 0; piece <= c.in.size(); ++piece) {
      TelnetState s;
      s.answer = false;
      EXPECT_EQ(Feed(s, c.in, piece).data, c.data) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(TelnetDecode, AnEndlessSubnegotiationHoldsNothingAndEndsAtIacSe) {
  TelnetState s;
  std::string start = kIacs + "\xfa\x18";
  EXPECT_EQ(Feed(s, start).data, "");
  // Each x is dropped and leaves the decoder in kSub, so 8 MiB add nothing to the state.
  std::string junk(1 << 20, 'x');
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Feed(s, junk).data, "");
  EXPECT_EQ(Feed(s, kIacs + "\xf0" "go").data, "go");
}

TEST(TelnetNegotiate, TheGreetingAsksForCharacterModeAndAgreementIsNotAnswered) {
  TelnetState s;
  std::string greeting = TelnetGreeting(s);
  EXPECT_EQ(greeting, Cmd(kWill, kOptionEcho) + Cmd(kWill, kOptionSuppressGoAhead) +
                          Cmd(kWill, kOptionBinary) + Cmd(kDo, kOptionSuppressGoAhead) +
                          Cmd(kDo, kOptionBinary));
  // The client agrees to everything: nothing more is said.
  Decoded d = Feed(s, Cmd(kDo, kOptionEcho) + Cmd(kDo, kOptionSuppressGoAhead) +
                          Cmd(kWill, kOptionSuppressGoAhead) + Cmd(kDo, kOptionBinary) +
                          Cmd(kWill, kOptionBinary));
  // The greeting left these options at kAsked; agreement moves them to kYes, and an enabling
  // request is answered only from kNo.
  EXPECT_EQ(d.replies, "");
  // Asked again: still nothing (already on).
  EXPECT_EQ(Feed(s, Cmd(kDo, kOptionEcho)).replies, "");
}

TEST(TelnetNegotiate, RefusalsFollowTheProtocolAndNeverLoop) {
  struct Case {
    const char* what;
    std::string in;
    std::string replies;
  };
  // No greeting is sent, so options start at kNo: the first DO ECHO gets WILL, the first DONT gets
  // WONT, and the second DONT finds kNo and gets nothing.
  const Case cases[] = {
      {"unsupported DO", Cmd(kDo, 31), Cmd(kWont, 31)},
      {"unsupported WILL", Cmd(kWill, 24), Cmd(kDont, 24)},
      {"the client may not echo", Cmd(kWill, kOptionEcho), Cmd(kDont, kOptionEcho)},
      {"WONT/DONT of what is off", Cmd(kWont, 24) + Cmd(kDont, 31), ""},
      {"DONT ECHO turns it off once", Cmd(kDo, kOptionEcho) + Cmd(kDont, kOptionEcho) +
                                          Cmd(kDont, kOptionEcho),
       Cmd(kWill, kOptionEcho) + Cmd(kWont, kOptionEcho)},
      {"WONT SGA turns it off once", Cmd(kWill, kOptionSuppressGoAhead) +
                                         Cmd(kWont, kOptionSuppressGoAhead) +
                                         Cmd(kWont, kOptionSuppressGoAhead),
       Cmd(kDo, kOptionSuppressGoAhead) + Cmd(kDont, kOptionSuppressGoAhead)},
  };
  for (const Case& c : cases) {
    for (size_t piece = 0; piece <= c.in.size(); ++piece) {
      TelnetState s;
      EXPECT_EQ(Feed(s, c.in, piece).replies, c.replies) << c.what << ", pieces of " << piece;
    }
  }
  // Passively nothing is ever answered.
  TelnetState quiet;
  quiet.answer = false;
  EXPECT_EQ(Feed(quiet, Cmd(kDo, 31) + Cmd(kWill, 24) + Cmd(kDo, kOptionEcho)).replies, "");
}

TEST(TelnetNegotiate, AFloodOfRequestsIsAnsweredWithinABound) {
  TelnetState s;
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += Cmd(kDo, 31);
  // Replies take 3 bytes each, so 341 of them fill 1023 of the 1024 and the rest are dropped; the
  // k shows that decoding goes on.
  Decoded d = Feed(s, flood + "k");
  EXPECT_EQ(d.data, "k");
  EXPECT_LE(d.replies.size(), kMaxReplies);
}

TEST(TelnetEncode, DoublesEveryIac) {
  std::string in = "a\xff\xff" "b";
  std::string out;
  TelnetEncode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &out);
  EXPECT_EQ(out, "a\xff\xff\xff\xff" "b");
}

}  // namespace
