// Telnet on a caller's line. The decoder takes the bytes a client sent and
// gives back the data bytes (what the caller typed) and the answers owed to
// the client; the encoder makes data bytes safe to send. Both are free of
// any line or ring, so anything that holds a byte stream can use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace telnet {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

constexpr uint8_t kOptionBinary = 0;
constexpr uint8_t kOptionEcho = 1;
constexpr uint8_t kOptionSuppressGoAhead = 3;

// The answers held for the client at most; a flood of requests beyond this
// is refused silently rather than buffered.
constexpr size_t kMaxReplies = 1024;

}  // namespace telnet

struct TelnetState {
  // Answer the client's option requests. Off when the board has negotiated
  // already and only hands the stream over: commands are then removed and
  // nothing is said.
  bool answer = true;
  uint8_t state = 0;  // where the decoder is in a command (telnet.cc)
  uint8_t verb = 0;   // WILL, WONT, DO or DONT awaiting its option
  // Option states of the options this side supports, ours and the client's
  // (telnet.cc numbers them).
  uint8_t ours[3] = {};
  uint8_t theirs[3] = {};
};

// What the door sends first on a line it speaks telnet on: it will echo and
// suppress go-ahead (character mode), asks the client to suppress go-ahead,
// and offers an 8-bit path both ways. Marks the options as asked for, so
// that the client's agreement is not answered again.
std::string TelnetGreeting(TelnetState& state);

// Decodes `n` bytes from the client. The data bytes are written to `data`
// (room for n; `data` may be `in` itself) and their count returned; answers
// are appended to `replies` (kept under kMaxReplies). Commands and
// subnegotiations are removed wherever the reads cut them; IAC IAC is one
// 0xFF; CR LF and CR NUL are one CR.
size_t TelnetDecode(TelnetState& state, const uint8_t* in, size_t n, uint8_t* data,
                    std::string* replies);

// Appends `n` data bytes to `out` as they go on the wire: 0xFF doubled.
void TelnetEncode(const uint8_t* in, size_t n, std::string* out);
