// One drop-file reader run on an input as the drop file, in a fresh door
// directory with two caller lines ready: the reader either fills the caller
// record (and opens the port for a remote caller) or ends the door. After a
// read, what it read goes out through every macro, the door writes the drop
// file back as it does when it closes, and the file it wrote reads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/drop_frame.h"
#include "records/door_config.h"
#include "termio/output.h"
#include "fuzz_support.h"
#include "testsupport/drop_fixture.h"

using DropWriteBack = void (*)();

// What the reader filled goes out through every macro.
inline void PrintEveryField() {
  RunUntilDoorEnds([] {
    PrintText(
        "@USER@ @FIRST@ @FIRSTU@ @CITY@ @DATAPHONE@ @HOMEPHONE@ @BYTELIMIT@ @DLBYTES@ "
        "@DLFILES@ @EXPDATE@ @LASTDATEON@ @MINLEFT@ @NUMTIMESON@ @SECURITY@ @TIMELEFT@ "
        "@UPFILES@ @NODE@",
        1);
  });
}

// True when the reader took the file without ending the door.
inline bool ReadsDropFile(const char* fileName, const char* dropType, DropReader read,
                          const std::string& contents) {
  DropFixture f;
  f.UseDropFile(fileName, contents);
  doorConfig.dropType = dropType;  // as the configuration names it
  return !RunUntilDoorEnds([&] { ReadAtStartup(read); });
}

inline void FuzzDropReader(const char* fileName, const char* dropType, DropReader read,
                           DropWriteBack writeBack, const uint8_t* data, size_t size) {
  std::string written;
  {
    DropFixture f;
    f.UseDropFile(fileName, std::string(reinterpret_cast<const char*>(data), size));
    doorConfig.dropType = dropType;
    if (RunUntilDoorEnds([&] { ReadAtStartup(read); })) return;
    PrintEveryField();
    f.Received(1);
    f.Received(2);
    RunUntilDoorEnds(writeBack);
    written = DropFixture::Read(fileName);
  }
  // What the door wrote back, the board and the next door read again.
  Require(ReadsDropFile(fileName, dropType, read, written), "the drop file as written back no longer reads");
}
