// The DOOR32.SYS reader: the input is the drop file, except that line 2 (the
// line's descriptor, which the reader would take over and close) is put back
// to the fixture's own caller line when its first byte is odd and to -1 (no
// descriptor) otherwise. A telnet line without a descriptor would be the
// fuzzer's own output, so that case stops after the look at the line.
#include <cstdlib>
#include <string>

#include "records/door_config.h"
#include "door/drop_files.h"
#include "drop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  DropFixture f;
  const size_t lineTwo = file.find('\n');
  if (lineTwo != std::string::npos) {
    size_t end = file.find_first_of("\r\n", lineTwo + 1);
    if (end == std::string::npos) end = file.size();
    const bool odd = end > lineTwo + 1 && (static_cast<unsigned char>(file[lineTwo + 1]) & 1);
    const std::string fixtureLine = std::string(getenv("ZEDEZU_COM1")).substr(3);  // "fd:N"
    file.replace(lineTwo + 1, end - lineTwo - 1, odd ? fixtureLine : "-1");
  }
  f.UseDropFile("DOOR32.SYS", file);
  doorConfig.dropType = "DOOR32";
  PeekDoor32Line();
  if (doorConfig.dropLine == "stdio") return 0;
  if (RunUntilDoorEnds([] { ReadAtStartup(ReadDoor32); })) return 0;
  PrintEveryField();
  f.Received(1);
  return 0;
}
