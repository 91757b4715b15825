// The key decoder over a whole input, as the console feeds it: the first byte
// chooses UTF-8 and whether the bytes are final. Every step takes at least one
// byte and no more than there are; only a non-final input may wait for more,
// and a key is never empty.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "devlib/keys.h"
#include "fuzz_support.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "key decoder: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1;
  const bool final = data[0] & 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    DecodedKey d = DecodeKey(rest, final, utf8);
    if (d.kind == KeyDecode::kIncomplete) {
      Check(!final, "a final input left incomplete");
      // The console waits, then decodes what it has as final.
      d = DecodeKey(rest, true, utf8);
      Check(d.kind != KeyDecode::kIncomplete, "incomplete although final");
    }
    Check(d.used >= 1 && d.used <= rest.size(), "bytes used out of range");
    if (d.kind == KeyDecode::kKey) {
      Check(!d.key.empty() && d.key.size() <= 2, "a key of no byte or more than two");
      if (d.key[0] == '\0') Check(d.key.size() == 2, "an extended key without its scan code");
    }
    rest.remove_prefix(d.used);
  }
  return 0;
}
