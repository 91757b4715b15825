// The DOOR.SYS reader: the input is the drop file.
#include "door/close_door.h"
#include "door/drop_files.h"
#include "drop_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDropReader("DOOR.SYS", "DOORSYS", ReadDoorSys, WriteBackDoorSys, data, size);
  return 0;
}
