// The caller's UTF-8: the decoder gives the same keys however the bytes are
// cut into reads (cut at 0x1E), never more keys than bytes, and every CP437
// text turned into UTF-8 decodes back to itself (the form feed left alone).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "termio/utf8.h"
#include "fuzz_support.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "utf-8: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> reads = SplitInput(data, size, 64);
  Utf8Decoder cut;
  std::string cutKeys, whole;
  for (const std::string& r : reads) {
    cutKeys += Utf8ToCp437(cut, r);
    whole += r;
  }
  Utf8Decoder once;
  const std::string keys = Utf8ToCp437(once, whole);
  Check(keys == cutKeys, "the keys depend on where the reads are cut");
  Check(keys.size() <= whole.size(), "more keys than bytes");
  Check(cut.Partway() == once.Partway(), "a sequence partway in one and not the other");

  Utf8Decoder back;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(Utf8ToCp437(back, Cp437ToUtf8(text, false)) == text, "CP437 through UTF-8 does not come back");
  return 0;
}
