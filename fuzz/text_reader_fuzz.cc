// The line and item reader of the door's text files, and the item rules of
// the drop files. Input: "operations\x1Etext". Each operation byte picks a
// read (line, text item, number item); then the rest is read line by line.
// Each line read takes at least one byte, so the reading ends.
#include <string>
#include <vector>

#include "devlib/text.h"
#include "door/drop_frame.h"
#include "fuzz_support.h"

namespace {

// The helpers every reader applies to a line it has read.
void UseLine(const std::string& line) {
  (void)WholeNumber(ItemNumber(line));
  (void)ItemText(line);
  (void)NumberText(TextValue(line));
  (void)WholeNumber(TextValue(line));
  (void)PortNumberOf(line);
  (void)BlankControls(line);
  (void)FixedField(Trim(line), 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 2);
  const std::string& ops = parts[0];
  const std::string& text = parts[1];
  TextReader reader;
  reader.OpenText(text);
  for (char op : ops) {
    std::string s;
    double d = 0;
    bool ok = false;
    switch (static_cast<unsigned char>(op) % 3) {
      case 0:
        ok = reader.ReadLine(&s);
        break;
      case 1:
        ok = reader.ReadItem(&s);
        break;
      default:
        ok = reader.ReadItem(&d);
        (void)NumberText(d);
        (void)WholeNumber(d);
        break;
    }
    if (ok) UseLine(s);
  }
  std::string line;
  size_t reads = 0;
  while (!reader.AtEnd() && reader.ReadLine(&line)) {
    UseLine(line);
    Require(++reads <= text.size() + 1, "text reader: more reads than bytes");
  }
  return 0;
}
