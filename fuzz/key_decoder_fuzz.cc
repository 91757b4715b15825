// The key decoder over a whole input, as the console feeds it: the first byte
// chooses UTF-8 and whether the bytes are final. Every step takes at least one
// byte and no more than there are; only a non-final input may wait for more,
// and a key is never empty.
#include <string_view>

#include "devlib/keys.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1;
  const bool final = data[0] & 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    DecodedKey d = DecodeKey(rest, final, utf8);
    if (d.kind == KeyDecode::kIncomplete) {
      Require(!final, "key decoder: a final input left incomplete");
      // The console waits, then decodes what it has as final.
      d = DecodeKey(rest, true, utf8);
      Require(d.kind != KeyDecode::kIncomplete, "key decoder: incomplete although final");
    }
    Require(d.used >= 1 && d.used <= rest.size(), "key decoder: bytes used out of range");
    if (d.kind == KeyDecode::kKey) {
      Require(!d.key.empty() && d.key.size() <= 2, "key decoder: a key of no byte or more than two");
      if (d.key[0] == '\0') Require(d.key.size() == 2, "key decoder: an extended key without its scan code");
    }
    rest.remove_prefix(d.used);
  }
  return 0;
}
