// The telnet decoder, and the encoder beside it. Input: the client's bytes
// in reads cut at 0x1E (the first byte: bit 0 the board has negotiated
// already, so nothing is answered). The decoder gives the same data and the
// same answers however the reads are cut, never more data than bytes, and
// keeps its answers under the bound; data the encoder made decodes back to
// itself (where no CR in it stands before LF or NUL).
#include <string>
#include <vector>

#include "devlib/telnet.h"
#include "fuzz_support.h"

namespace {

std::string Decode(TelnetState& state, const std::string& in, std::string* replies) {
  std::vector<uint8_t> out(in.size() + 1);
  size_t n = TelnetDecode(state, reinterpret_cast<const uint8_t*>(in.data()), in.size(), out.data(), replies);
  Require(n <= in.size(), "telnet: more data than bytes");
  Require(replies->size() <= telnet::kMaxReplies, "telnet: answers past the bound");
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool answer = !(data[0] & 1);
  std::vector<std::string> reads = SplitInput(data + 1, size - 1, 64);

  TelnetState cut;
  cut.answer = answer;
  std::string cutData, cutReplies, whole;
  for (const std::string& r : reads) {
    cutData += Decode(cut, r, &cutReplies);
    whole += r;
  }
  // In place, as the line decodes its own buffer.
  TelnetState inPlace;
  inPlace.answer = answer;
  std::string buffer = whole, replies;
  size_t n = TelnetDecode(inPlace, reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(),
                          reinterpret_cast<uint8_t*>(buffer.data()), &replies);
  buffer.resize(n);
  if (cutReplies.size() < telnet::kMaxReplies && replies.size() < telnet::kMaxReplies) {
    Require(buffer == cutData, "telnet: the data depends on where the reads are cut");
    Require(replies == cutReplies, "telnet: the answers depend on where the reads are cut");
  }

  // The bytes as data with no CR before an LF or a NUL (a line end).
  std::string plain;
  for (char c : whole) {
    while ((c == '\n' || c == '\0') && !plain.empty() && plain.back() == '\r') plain.pop_back();
    plain += c;
  }
  std::string wire;
  TelnetEncode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), &wire);
  TelnetState back;
  back.answer = false;
  std::string ignored;
  Require(Decode(back, wire, &ignored) == plain, "telnet: encoded data does not decode to itself");
  return 0;
}
