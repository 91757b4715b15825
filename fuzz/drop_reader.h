// One drop-file reader run on an input as the drop file, in a fresh door
// directory with two caller lines ready: the reader either fills the caller
// record (and opens the port for a remote caller) or ends the door. After a
// read, what it read goes out through every macro, and the door writes the
// drop file back from the same file as it does when it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/door_config.h"
#include "termio/output.h"
#include "fuzz_support.h"
#include "testsupport/drop_fixture.h"

using DropReader = void (*)(const std::string& irqOption, const std::string& addressOption);
using DropWriteBack = void (*)();

inline void FuzzDropReader(const char* fileName, const char* dropType, DropReader read,
                           DropWriteBack writeBack, const uint8_t* data, size_t size) {
  DropFixture f;
  f.UseDropFile(fileName, std::string(reinterpret_cast<const char*>(data), size));
  doorConfig.dropType = dropType;  // as the configuration names it
  if (RunUntilDoorEnds([&] { read("", ""); })) return;
  RunUntilDoorEnds([] {
    PrintText(
        "@USER@ @FIRST@ @FIRSTU@ @CITY@ @DATAPHONE@ @HOMEPHONE@ @BYTELIMIT@ @DLBYTES@ "
        "@DLFILES@ @EXPDATE@ @LASTDATEON@ @MINLEFT@ @NUMTIMESON@ @SECURITY@ @TIMELEFT@ "
        "@UPFILES@ @NODE@",
        1);
  });
  f.Received(1);
  f.Received(2);
  RunUntilDoorEnds(writeBack);
}
