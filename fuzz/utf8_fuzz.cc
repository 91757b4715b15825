// The caller's UTF-8: the decoder gives the same keys however the bytes are
// cut into reads (cut at 0x1E), never more keys than bytes, and every CP437
// text turned into UTF-8 decodes back to itself (the form feed left alone).
#include <string>
#include <vector>

#include "termio/utf8.h"
#include "fuzz_support.h"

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
  Require(keys == cutKeys, "utf-8: the keys depend on where the reads are cut");
  Require(keys.size() <= whole.size(), "utf-8: more keys than bytes");
  Require(cut.Partway() == once.Partway(), "utf-8: a sequence partway in one and not the other");

  Utf8Decoder back;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Require(Utf8ToCp437(back, Cp437ToUtf8(text, false)) == text, "utf-8: CP437 through UTF-8 does not come back");
  return 0;
}
