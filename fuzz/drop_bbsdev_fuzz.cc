// The BBSDEV.DRP reader: the input is the drop file, except that line 3 (the
// comm parameters: a descriptor the reader would take over and close, or a
// device it would open) is put back to the fixture's own caller line's
// descriptor when its first byte is odd and to nothing otherwise. A stdio
// line would be the fuzzer's own output, so that case stops after the look
// at the line.
#include <cstdlib>
#include <string>

#include "records/door_config.h"
#include "door/drop_bbsdev.h"
#include "drop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  DropFixture f;
  const size_t lineTwo = file.find('\n');
  const size_t lineThree = lineTwo == std::string::npos ? lineTwo : file.find('\n', lineTwo + 1);
  if (lineThree != std::string::npos) {
    size_t end = file.find_first_of("\r\n", lineThree + 1);
    if (end == std::string::npos) end = file.size();
    const bool odd = end > lineThree + 1 && (static_cast<unsigned char>(file[lineThree + 1]) & 1);
    const std::string fixtureFd = std::string(getenv("ZEDEZU_COM1")).substr(3);  // "N" of "fd:N"
    file.replace(lineThree + 1, end - lineThree - 1, odd ? fixtureFd : "");
  }
  f.UseDropFile("BBSDEV.DRP", file);
  doorConfig.dropType = "BBSDEV";
  PeekBbsdev();
  if (doorConfig.dropLine == "stdio") return 0;
  if (RunUntilDoorEnds([] { ReadAtStartup(ReadBbsdev); })) return 0;
  PrintEveryField();
  f.Received(1);
  return 0;
}
