#include "termio/macro.h"

#include <string>

#include "devlib/clock.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/display.h"
#include "termio/output.h"
#include "termio/status_line.h"

namespace {

using MacroValue = std::string (*)();

struct Macro {
  const char* name;
  MacroValue value;
};

// Compared in this order, in full and with exact case.
const Macro kMacros[] = {
    // The byte counters are held but no drop file fills them.
    {"@BYTESLEFT@", [] { return NumberText(0); }},
    {"@BYTELIMIT@", [] { return NumberText(callerInfo.downloadKLimit); }},
    {"@CITY@", [] { return FixedField(callerInfo.city, 24); }},
    {"@DATAPHONE@", [] { return FixedField(callerInfo.dataPhone, 13); }},
    {"@DLBYTES@", [] { return NumberText(callerInfo.downloadKToday); }},
    {"@DLFILES@", [] { return NumberText(callerInfo.downloads); }},
    // The expiration date the drop file gave, if any.
    {"@EXPDATE@", [] { return TrimRight(callerInfo.expirationDate); }},
    {"@FIRST@", [] { return KitFunction("NAME", callerInfo.userFirstName); }},
    {"@FIRSTU@", [] { return callerInfo.userFirstName; }},
    {"@HOMEPHONE@", [] { return FixedField(callerInfo.homePhone, 13); }},
    {"@KBLEFT@", [] { return NumberText(0); }},
    {"@LASTDATEON@", [] { return FixedField(callerInfo.lastDateOn, 20); }},
    // No drop file gives the time of the last call.
    {"@LASTTIMEON@", [] { return std::string(); }},
    {"@MINLEFT@", [] { return NumberText(MinutesLeft()); }},
    {"@NUMTIMESON@", [] { return NumberText(callerInfo.timesOn); }},
    {"@SECURITY@", [] { return NumberText(callerInfo.securityLevel); }},
    {"@TIMELEFT@", [] { return NumberText(MinutesLeft()); }},
    {"@UPBYTES@", [] { return NumberText(0); }},
    {"@UPFILES@", [] { return NumberText(callerInfo.uploads); }},
    {"@USER@", [] { return callerInfo.userName; }},
    {"@BOARDNAME@", [] { return doorConfig.boardName; }},
    {"@NODE@", [] { return NumberText(callerInfo.nodeNumber); }},
    {"@SYSDATE@", [] { return TheClock().DateText(); }},
    {"@SYSTIME@", [] { return ClockHoursMinutes(); }},
    {"@BEEP@",
     [] {
       Bell();
       return std::string();
     }},
    {"@CLS@",
     [] {
       ClearScreen();
       return std::string();
     }},
    {"@MORE@",
     [] {
       KitFunction("MORE");
       return std::string();
     }},
    {"@WAIT@",
     [] {
       KitFunction("PRES");
       return std::string();
     }},
};

}  // namespace

std::string ExpandMacro(const std::string& span) {
  for (const Macro& m : kMacros) {
    if (span == m.name) return m.value();
  }
  // An unknown name looks like an action to the caller, so "x@nosuch@y" prints as "xy".
  return std::string();
}
