// The telnet decoder is one table: for each state and class of byte, what to
// do with the byte and the state that follows. Option requests keep a small
// state per supported option, so that an agreement is never answered and a
// refusal is never answered with a request: no two sides can loop.
#include "devlib/telnet.h"

#include <array>

using namespace telnet;

namespace {

enum State : uint8_t { kData, kAfterCr, kCommand, kOption, kSub, kSubIac, kStates };
enum Class : uint8_t { cData, cCr, cLfNul, cIac, cVerb, cSb, cSe, cOtherCommand, kClasses };
enum Action : uint8_t { aEmit, aDrop, aEmitIac, aVerb, aOption };

struct Step {
  Action action;
  State next;
};

constexpr std::array<Class, 256> MakeClasses() {
  std::array<Class, 256> c{};
  for (int b = 0; b < 256; ++b) c[b] = cData;
  c['\r'] = cCr;
  c['\n'] = cLfNul;
  c[0] = cLfNul;
  for (int b = 241; b < 250; ++b) c[b] = cOtherCommand;
  c[kSe] = cSe;
  c[kSb] = cSb;
  for (int b = kWill; b <= kDont; ++b) c[b] = cVerb;
  c[kIac] = cIac;
  return c;
}
constexpr std::array<Class, 256> kClassOf = MakeClasses();

// Columns: data, CR, LF or NUL, IAC, WILL/WONT/DO/DONT, SB, SE, other command.
constexpr Step kTable[kStates][kClasses] = {
    // Data: bytes pass; IAC starts a command; 240-254 are plain data here.
    {{aEmit, kData}, {aEmit, kAfterCr}, {aEmit, kData}, {aDrop, kCommand},
     {aEmit, kData}, {aEmit, kData}, {aEmit, kData}, {aEmit, kData}},
    // After a CR: the LF or NUL of the line end is dropped.
    {{aEmit, kData}, {aEmit, kAfterCr}, {aDrop, kData}, {aDrop, kCommand},
     {aEmit, kData}, {aEmit, kData}, {aEmit, kData}, {aEmit, kData}},
    // After IAC: IAC IAC is one 0xFF; a verb waits for its option; SB opens
    // a subnegotiation; any other byte ends a command without effect.
    {{aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aEmitIac, kData},
     {aVerb, kOption}, {aDrop, kSub}, {aDrop, kData}, {aDrop, kData}},
    // The option of a verb.
    {{aOption, kData}, {aOption, kData}, {aOption, kData}, {aOption, kData},
     {aOption, kData}, {aOption, kData}, {aOption, kData}, {aOption, kData}},
    // Inside a subnegotiation: everything is dropped, nothing is kept.
    {{aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSubIac},
     {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub}, {aDrop, kSub}},
    // IAC inside a subnegotiation: IAC SE ends it, IAC IAC is its data; a
    // client that breaks off with another command or byte has ended it too.
    {{aDrop, kData}, {aDrop, kData}, {aDrop, kData}, {aDrop, kSub},
     {aVerb, kOption}, {aDrop, kSub}, {aDrop, kData}, {aDrop, kData}},
};

enum OptionState : uint8_t { kNo = 0, kYes = 1, kAsked = 2 };

// The supported options: their slot in the state arrays, -1 for the rest.
int Slot(uint8_t option) {
  switch (option) {
    case kOptionBinary: return 0;
    case kOptionEcho: return 1;
    case kOptionSuppressGoAhead: return 2;
    default: return -1;
  }
}

// The client may echo nothing itself: the door echoes.
bool TheirsSupported(int slot) { return slot != 1; }

void Reply(std::string* replies, uint8_t verb, uint8_t option) {
  if (replies->size() + 3 > kMaxReplies) return;
  replies->push_back(static_cast<char>(kIac));
  replies->push_back(static_cast<char>(verb));
  replies->push_back(static_cast<char>(option));
}

void Negotiate(TelnetState& s, uint8_t verb, uint8_t option, std::string* replies) {
  if (!s.answer) return;
  bool aboutUs = verb == kDo || verb == kDont;
  bool enable = verb == kDo || verb == kWill;
  uint8_t agree = aboutUs ? kWill : kDo;
  uint8_t refuse = aboutUs ? kWont : kDont;
  int slot = Slot(option);
  uint8_t* q = nullptr;
  if (slot >= 0) q = aboutUs ? &s.ours[slot] : (TheirsSupported(slot) ? &s.theirs[slot] : nullptr);
  if (!q) {
    if (enable) Reply(replies, refuse, option);
    return;
  }
  if (enable) {
    if (*q == kNo) Reply(replies, agree, option);
    *q = kYes;
  } else {
    if (*q == kYes) Reply(replies, refuse, option);
    *q = kNo;
  }
}

}  // namespace

std::string TelnetGreeting(TelnetState& s) {
  std::string out;
  for (uint8_t option : {kOptionEcho, kOptionSuppressGoAhead, kOptionBinary}) {
    s.ours[Slot(option)] = kAsked;
    Reply(&out, kWill, option);
  }
  for (uint8_t option : {kOptionSuppressGoAhead, kOptionBinary}) {
    s.theirs[Slot(option)] = kAsked;
    Reply(&out, kDo, option);
  }
  return out;
}

size_t TelnetDecode(TelnetState& s, const uint8_t* in, size_t n, uint8_t* data,
                    std::string* replies) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    const Step& step = kTable[s.state][kClassOf[b]];
    switch (step.action) {
      case aEmit: data[out++] = b; break;
      case aEmitIac: data[out++] = kIac; break;
      case aVerb: s.verb = b; break;
      case aOption: Negotiate(s, s.verb, b, replies); break;
      case aDrop: break;
    }
    s.state = step.next;
  }
  return out;
}

void TelnetEncode(const uint8_t* in, size_t n, std::string* out) {
  for (size_t i = 0; i < n; ++i) {
    out->push_back(static_cast<char>(in[i]));
    if (in[i] == kIac) out->push_back(static_cast<char>(kIac));
  }
}
