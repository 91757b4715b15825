// BBSDEV.DRP, read strictly: a line the door cannot use is refused with its
// number rather than guessed at, since the board wrote the file to say
// exactly what the caller has.
#include "door/drop_bbsdev.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "devlib/clock.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "termio/charset.h"
#include "termio/error_log.h"
#include "termio/notice.h"
#include "termio/utf8.h"
#include "door/drop_frame.h"

namespace {

const char* const kFormat = "BBSDEV.DRP";
// The caller's time when the board forces no logoff.
constexpr double kOwnAllowanceMinutes = 60;
constexpr double kMostMinutes = 1440;
constexpr int32_t kSmallestWidth = 80, kSmallestHeight = 24;
constexpr int32_t kSysopLevel = 255, kCosysopLevel = 254;

std::vector<std::string> notes;

std::string At(size_t line) { return " on line " + std::to_string(line); }

size_t LineOfByte(const std::string& contents, size_t at) {
  return 1 + static_cast<size_t>(std::count(contents.begin(), contents.begin() + static_cast<long>(at), '\n'));
}

bool WholeNumberText(const std::string& text, int32_t* value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

bool YesNo(const std::string& text, bool* value) {
  if (text != "Y" && text != "N" && text != "y" && text != "n") return false;
  *value = text == "Y" || text == "y";
  return true;
}

// "1.0", "1.3" or "1": the major number must be 1.
bool KnownVersion(const std::string& text) {
  size_t dot = text.find('.');
  std::string major = text.substr(0, dot);
  int32_t value = 0;
  if (!WholeNumberText(major, &value)) return false;
  if (dot != std::string::npos) {
    int32_t minor = 0;
    if (!WholeNumberText(text.substr(dot + 1), &minor)) return false;
  }
  return value == 1;
}

// Two digits (or `count`) at text[at], as a number; -1 when they are not.
int Digits(const std::string& text, size_t at, size_t count = 2) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// An RFC 3339 time, 2027-01-03T21:30:00Z (a fraction of a second and an
// offset such as +01:00 in place of Z are taken too), as seconds since 1970.
bool Rfc3339(const std::string& text, double* utc) {
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
      text[13] != ':' || text[16] != ':')
    return false;
  const int year = Digits(text, 0, 4), month = Digits(text, 5), day = Digits(text, 8);
  const int hour = Digits(text, 11), minute = Digits(text, 14), second = Digits(text, 17);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return false;
  size_t at = 19;
  if (text[at] == '.') {
    do ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9');
    if (at == 20) return false;
  }
  int offset = 0;
  const std::string zone = text.substr(at);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const int h = Digits(zone, 1), m = Digits(zone, 4);
    if (h < 0 || h > 23 || m < 0 || m > 59) return false;
    offset = (zone[0] == '+' ? 1 : -1) * (h * 3600 + m * 60);
  } else {
    return false;
  }
  *utc = static_cast<double>(UtcSecondsOf(year, month, day, hour, minute, second) - offset);
  return true;
}

// The comm types the door can use, and the line each gives.
bool CallerLineOf(const std::string& type, const std::string& parameters, BbsdevDrop* drop, std::string* err) {
  drop->commType = LowerCase(type);
  if (drop->commType == "local") return true;
  if (drop->commType == "stdio") {
    drop->line = "stdio";
    return true;
  }
  if (drop->commType == "socket") {
    int32_t fd = 0;
    if (!WholeNumberText(Trim(parameters), &fd)) {
      *err = "gives no descriptor number for the socket" + At(3) + " (\"" + parameters + "\")!";
      return false;
    }
    drop->line = "fd:" + std::to_string(fd);
    return true;
  }
  if (drop->commType == "serial") {
    // The device's path, perhaps followed by a comma and the rate.
    size_t comma = parameters.find(',');
    std::string path = Trim(parameters.substr(0, comma));
    if (!path.starts_with('/')) {
      *err = "gives no device path for the serial line" + At(3) + " (\"" + parameters + "\")!";
      return false;
    }
    drop->line = path;
    if (comma != std::string::npos) {
      std::string rest = Trim(parameters.substr(comma + 1));
      WholeNumberText(rest.substr(0, rest.find_first_not_of("0123456789")), &drop->serialRate);
    }
    return true;
  }
  *err = "gives comm type \"" + type + "\"" + At(2) + "; the door takes local, stdio, socket and serial!";
  return false;
}

enum class Encoding { kCp437, kUtf8, kOther };

Encoding EncodingOf(const std::string& name) {
  static const char* const kCp437Names[] = {"IBM437", "CP437", "437", "CSPC8CODEPAGE437"};
  static const char* const kUtf8Names[] = {"UTF-8", "UTF8", "CSUTF8"};
  const std::string upper = UpperCase(Trim(name));
  for (const char* n : kCp437Names)
    if (upper == n) return Encoding::kCp437;
  for (const char* n : kUtf8Names)
    if (upper == n) return Encoding::kUtf8;
  return Encoding::kOther;
}

std::vector<std::string> NotesOf(const BbsdevDrop& drop) {
  std::vector<std::string> found;
  if (EncodingOf(drop.encoding) == Encoding::kOther) {
    found.push_back("BBSDEV.DRP gives the encoding \"" + drop.encoding + "\"" + At(12) +
                    ", which the door does not speak; the caller gets CP437");
  }
  if (drop.width < kSmallestWidth || drop.height < kSmallestHeight) {
    found.push_back("BBSDEV.DRP gives the caller a screen of " + std::to_string(drop.width) + " x " +
                    std::to_string(drop.height) + ", smaller than 80 x 24; the game plays in plain text where [play] allows it");
  }
  return found;
}

bool LoadDrop(BbsdevDrop* drop, std::string* stop) {
  std::string contents, err;
  if (!ReadWholeFile(doorConfig.dropFilePath, &contents, &err)) {
    *stop = "Could not read drop file ( " + doorConfig.dropFilePath + " ) (" + err + ")!";
    return false;
  }
  if (!ParseBbsdev(contents, drop, &err)) {
    *stop = "Drop file ( " + doorConfig.dropFilePath + " ) " + err;
    return false;
  }
  return true;
}

}  // namespace

bool ParseBbsdev(const std::string& contents, BbsdevDrop* drop, std::string* err) {
  *drop = BbsdevDrop{};
  const size_t good = Utf8WellFormedPrefix(contents);
  if (good != contents.size()) {
    *err = "holds bytes that are not UTF-8" + At(LineOfByte(contents, good)) + "; " + kFormat + " is UTF-8!";
    return false;
  }
  // A byte-order mark is no part of the first line.
  const std::string body = contents.starts_with("\xEF\xBB\xBF") ? contents.substr(3) : contents;
  const std::vector<std::string> lines = SplitLines(body);
  if (lines.size() < kBbsdevLines) {
    *err = (lines.empty() ? std::string("is empty") : "ends after line " + std::to_string(lines.size())) +
           "; " + kFormat + " needs " + std::to_string(kBbsdevLines) + " lines!";
    return false;
  }
  if (lines.size() > kBbsdevLines) {
    *err = "has a line " + std::to_string(kBbsdevLines + 1) + "; " + kFormat + " has " +
           std::to_string(kBbsdevLines) + " lines only!";
    return false;
  }
  auto line = [&](size_t n) { return lines[n - 1]; };
  auto refuse = [&](size_t n, const std::string& what) {
    *err = "gives \"" + line(n) + "\"" + At(n) + ", where " + what + " must be!";
    return false;
  };
  if (!KnownVersion(Trim(line(1)))) {
    *err = "gives version \"" + line(1) + "\"" + At(1) + "; the door reads " + kFormat + " version 1!";
    return false;
  }
  if (!CallerLineOf(Trim(line(2)), line(3), drop, err)) return false;
  drop->alias = Trim(line(4));
  drop->userKey = line(5);
  if (!WholeNumberText(Trim(line(6)), &drop->width)) return refuse(6, "the screen's width");
  if (!WholeNumberText(Trim(line(7)), &drop->height)) return refuse(7, "the screen's height");
  if (!YesNo(Trim(line(8)), &drop->ansi)) return refuse(8, "Y or N (ANSI)");
  bool rip = false;
  if (!YesNo(Trim(line(9)), &rip)) return refuse(9, "Y or N (RIP)");
  const std::string logoff = Trim(line(11));
  drop->logoffGiven = !logoff.empty();
  if (drop->logoffGiven && !Rfc3339(logoff, &drop->logoffUtc))
    return refuse(11, "the time of logoff (2027-01-03T21:30:00Z) or nothing");
  drop->encoding = Trim(line(12));
  const std::string level = LowerCase(Trim(line(17)));
  if (level == "sysop") {
    drop->accessLevel = kSysopLevel;
  } else if (level == "cosysop") {
    drop->accessLevel = kCosysopLevel;
  } else if (!WholeNumberText(level, &drop->accessLevel)) {
    return refuse(17, "the access level (a whole number, sysop or cosysop)");
  }
  if (!WholeNumberText(Trim(line(18)), &drop->node)) return refuse(18, "the node number");
  if (!YesNo(Trim(line(19)), &drop->localDisplay)) return refuse(19, "Y or N (a local display)");
  return true;
}

const std::vector<std::string>& BbsdevNotes() { return notes; }

std::string BbsdevPathFromEnvironment() {
  const char* path = std::getenv("BBSDEV_DRP");
  return path ? path : "";
}

void PeekBbsdev() {
  BbsdevDrop drop;
  std::string stop;
  if (!LoadDrop(&drop, &stop)) return;
  doorConfig.dropLine = drop.line;
  doorConfig.dropLineTelnet = false;
  // A local caller sits at the local screen.
  doorConfig.noLocalScreen = !drop.localDisplay && drop.commType != "local";
}

bool ReadBbsdev(const DropRead& read, std::string* stop) {
  notes.clear();
  BbsdevDrop drop;
  if (!BeginDropRead(stop) || !LoadDrop(&drop, stop)) return false;
  doorConfig.dropLine = drop.line;
  doorConfig.dropLineTelnet = false;
  if (drop.commType == "local") {
    SetLocalSession();
  } else {
    callerInfo.commPort = 1;
    callerInfo.rate = drop.serialRate > 1 ? drop.serialRate : 38400;
  }
  // The alias is CP437 from here on, as a UTF-8 caller's typing is.
  Utf8Decoder decoder;
  callerInfo.userName = Utf8ToCp437(decoder, drop.alias);
  SplitNameAtBlank();
  callerInfo.securityLevel = drop.accessLevel;
  callerInfo.nodeNumber = drop.node;
  callerInfo.ansi = drop.ansi ? 1 : 0;
  callerInfo.pageLength = drop.height;
  callerInfo.smallScreen = drop.width < kSmallestWidth || drop.height < kSmallestHeight;
  callerInfo.screenOn = -1;
  double minutes = kOwnAllowanceMinutes;
  if (drop.logoffGiven) minutes = std::floor((drop.logoffUtc - static_cast<double>(TheClock().UnixSeconds())) / 60);
  callerInfo.minutesAtStart = std::clamp(minutes, 0.0, kMostMinutes);
  notes = NotesOf(drop);
  if (!read.checkOnly) {
    // CHARSET= on the command line is for a board that translates the
    // door's bytes itself: it stands. Otherwise the file says.
    if (!doorConfig.charsetGiven) {
      SetCallerCharset(EncodingOf(drop.encoding) == Encoding::kUtf8 ? CallerCharset::kUtf8 : CallerCharset::kCp437);
    }
    for (const std::string& note : notes) ShowLoggedNotice(note, ErrorLogHeaderNow());
  }
  return FinishDropRead(read, stop);
}
