// The PCBOARD.SYS reader of 128-byte records with the name at offset 84: the input is the drop file.
#include "door/close_door.h"
#include "door/drop_files.h"
#include "drop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDropReader("PCBOARD.SYS", "PCB14", ReadPcboard14, WriteBackPcboard14, data, size);
  return 0;
}
