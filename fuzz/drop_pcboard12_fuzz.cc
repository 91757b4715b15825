// The PCBOARD.SYS reader of the older record: the input is the drop file.
#include "door/close_door.h"
#include "door/drop_files.h"
#include "drop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDropReader("PCBOARD.SYS", "PCB121", ReadPcboard12, WriteBackPcboard12, data, size);
  return 0;
}
