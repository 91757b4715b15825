#include "game/settings_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/ini_reader.h"
#include "devlib/text.h"
#include "league/league_settings.h"


namespace {

constexpr char kDefaultName[] = "ZEDEZU.INI";

// The league's values are checked by the league's own rules.
constexpr char kLeagueName[] = "name";
constexpr char kLeagueAddress[] = "address";
constexpr char kLeagueBoard[] = "board";
constexpr char kLeagueMember[] = "member";
// Makes one plain function per key, to fit the row's check pointer. The value is set on a scratch
// LeagueSettings, so the league's rules run without changing real settings. The keys are named
// arrays because a string literal cannot be a template argument.
template <const char* key>
bool LeagueValueCheck(const std::string& value, std::string* why) {
  LeagueSettings scratch;
  return SetLeagueValue(&scratch, key, value, why);
}

// Three or four octal digits, at most 0777, and the owner may read.
bool WebModeCheck(const std::string& value, std::string* why) {
  unsigned mode = 0;
  if (!WebFileMode(value, &mode)) {
    *why = "\"" + value + "\" is no file mode (three or four octal digits, at most 0777, the owner reading: 0644)";
    return false;
  }
  return true;
}

const std::vector<SettingRow> kRows = {
    {.section = "web", .key = "html", .kind = SettingKind::kPath,
     .one = [](Settings& s) { return &s.web.html; }},
    {.section = "web", .key = "fragment", .kind = SettingKind::kPath,
     .one = [](Settings& s) { return &s.web.fragment; }},
    {.section = "web", .key = "json", .kind = SettingKind::kPath,
     .one = [](Settings& s) { return &s.web.json; }},
    {.section = "web", .key = "template", .kind = SettingKind::kFile,
     .one = [](Settings& s) { return &s.web.templatePath; }},
    {.section = "web", .key = "mode", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.web.mode; }, .check = WebModeCheck},
    {.section = "play", .key = "plain", .kind = SettingKind::kWord,
     .one = [](Settings& s) { return &s.play.plain; }, .words = "off|allow"},
    {.section = "play", .key = "letters", .kind = SettingKind::kWord,
     .one = [](Settings& s) { return &s.play.letters; }, .words = "off|on"},
    {.section = "league", .key = "name", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.league.name; }, .check = LeagueValueCheck<kLeagueName>},
    {.section = "league", .key = "address", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.league.address; }, .check = LeagueValueCheck<kLeagueAddress>},
    {.section = "league", .key = "board", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.league.board; }, .check = LeagueValueCheck<kLeagueBoard>},
    {.section = "league", .key = "coordinator", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.league.coordinator; }, .check = LeagueValueCheck<kLeagueAddress>},
    {.section = "league", .key = "outbound", .kind = SettingKind::kFolder,
     .one = [](Settings& s) { return &s.league.outbound; }},
    {.section = "league", .key = "inbound", .kind = SettingKind::kFolder,
     .many = [](Settings& s) { return &s.league.inbound; }},
    {.section = "league", .key = "key", .kind = SettingKind::kText,
     .one = [](Settings& s) { return &s.league.key; }},
    {.section = "league", .key = "member", .kind = SettingKind::kText,
     .many = [](Settings& s) { return &s.league.member; }, .check = LeagueValueCheck<kLeagueMember>},
};

}  // namespace

bool WebFileMode(const std::string& text, unsigned* mode) {
  if (text.size() < 3 || text.size() > 4 || text.find_first_not_of("01234567") != std::string::npos) return false;
  unsigned value = 0;
  for (char c : text) value = value * 8 + static_cast<unsigned>(c - '0');
  if (value > 0777 || (value & 0400) == 0) return false;
  *mode = value;
  return true;
}

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Returns false so that a check can store its reason and leave in one statement. The pointer must
// not be null.
bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

// 0 when the path names nothing, else its stat mode.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  // stat follows links, so a link is judged by its target. Any failure gives 0, not just a missing
  // file.
  return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool CheckPath(const std::string& value, std::string* why) {
  std::string path = ResolveName(value);
  mode_t mode = ModeOf(path);
  if (S_ISDIR(mode)) return Fail(why, Quoted(value) + " is a folder, not a file");
  if (mode != 0 && !S_ISREG(mode)) return Fail(why, Quoted(value) + " is not a regular file");
  std::string folder = DirectoryOf(path);
  if (!S_ISDIR(ModeOf(folder))) return Fail(why, "the folder " + Quoted(folder) + " does not exist");
  // Whether the file may be written (it may be one the door keeps, through
  // a link too) is judged with the run's other files: game/web_targets.h.
  return true;
}

bool CheckFile(const std::string& value, std::string* why) {
  // Unlike an output path, this file must already be there.
  mode_t mode = ModeOf(ResolveName(value));
  if (mode == 0) return Fail(why, Quoted(value) + " does not exist");
  if (S_ISDIR(mode)) return Fail(why, Quoted(value) + " is a folder, not a file");
  if (!S_ISREG(mode)) return Fail(why, Quoted(value) + " is not a regular file");
  return true;
}

bool CheckFolder(const std::string& value, std::string* why) {
  mode_t mode = ModeOf(ResolveName(value));
  if (mode == 0) return Fail(why, "the folder " + Quoted(value) + " does not exist");
  if (!S_ISDIR(mode)) return Fail(why, Quoted(value) + " is not a folder");
  return true;
}

bool CheckWord(const SettingRow& row, std::string* value, std::string* why) {
  std::string word = LowerCase(*value);
  std::string words = row.words ? row.words : "";
  std::string listed;
  size_t at = 0;
  // Walks the list by its bars. In "off|allow" the first pass takes 0 to 3, the second 4 to 9, and
  // the position 10 then ends the loop. The words passed over are gathered for the message, which
  // quotes the value as it was written.
  while (at <= words.size()) {
    size_t bar = words.find('|', at);
    if (bar == std::string::npos) bar = words.size();
    std::string allowed = words.substr(at, bar - at);
    if (allowed == word) {
      *value = word;
      return true;
    }
    listed += (listed.empty() ? "" : ", ") + allowed;
    at = bar + 1;
  }
  return Fail(why, Quoted(*value) + " is not one of " + listed);
}

// The value as the row's kind takes it (a word in lower case); false with
// the reason.
bool CheckValue(const SettingRow& row, std::string* value, std::string* why) {
  if (value->empty()) {
    return Fail(why, row.kind == SettingKind::kText || row.kind == SettingKind::kWord ? "no value"
                                                                                         : "an empty path");
  }
  // A name with a control byte in it is none the sysop meant: a NUL would
  // end it early for the system (the check would look at another file than
  // the one written), and the others are bytes a terminal acts on.
  const bool isPath = row.kind == SettingKind::kPath || row.kind == SettingKind::kFile ||
                      row.kind == SettingKind::kFolder;
  if (isPath && BlankControls(*value) != *value) return Fail(why, Quoted(*value) + " holds a control byte");
  bool ok = true;
  switch (row.kind) {
    case SettingKind::kPath: ok = CheckPath(*value, why); break;
    case SettingKind::kFile: ok = CheckFile(*value, why); break;
    case SettingKind::kFolder: ok = CheckFolder(*value, why); break;
    case SettingKind::kWord: ok = CheckWord(row, value, why); break;
    case SettingKind::kText: break;
  }
  return ok && (row.check == nullptr || row.check(*value, why));
}

// The result points into the given table and is good as long as that table is. Null means the key
// is unknown in this section.
const SettingRow* FindRow(const std::vector<SettingRow>& rows, const std::string& section,
                          const std::string& key) {
  for (const SettingRow& row : rows) {
    if (section == row.section && key == row.key) return &row;
  }
  return nullptr;
}

bool KnownSection(const std::vector<SettingRow>& rows, const std::string& section) {
  for (const SettingRow& row : rows) {
    if (section == row.section) return true;
  }
  return false;
}

// The kinds of finding, each bounded on its own.
enum class FindingKind { kBeforeSection, kUnknownKey, kUnknownSection, kBadValue, kAgain, kNoSetting, kCount };

// What the sysop is told about the rest of a kind once its lines are spent.
constexpr struct {
  const char* one;
  const char* many;
} kMoreOf[] = {{"key before any [section]", "keys before any [section]"},
               {"unknown key", "unknown keys"},
               {"unknown section", "unknown sections"},
               {"value left out", "values left out"},
               {"key given again", "keys given again"},
               {"line that is no setting", "lines that are no setting"}};
static_assert(std::size(kMoreOf) == static_cast<size_t>(FindingKind::kCount) && std::size(kMoreOf) == kFindingKinds);

class Findings {
 public:
  Findings(const std::string& name, std::vector<std::string>* out) : name_(name), out_(out) {}
  // A finding quotes the file's bytes (keys, values, section names): it is
  // shown escaped, so that none of them reaches a terminal or a log raw.
  // Past kFindingsPerKind of its kind or kFindingsInAll in all it is only
  // counted.
  void At(int line, FindingKind kind, const std::string& text) {
    More& more = more_[static_cast<size_t>(kind)];
    if (more.shown < kFindingsPerKind && told_ < kFindingsInAll) {
      ++more.shown;
      ++told_;
      Add(line, text + ".");
      return;
    }
    if (more.left++ == 0) more.firstLine = line;
    more.lastLine = line;
  }
  // One line for each kind with findings not told: how many, and where.
  void TellTheRest() {
    for (size_t k = 0; k < std::size(more_); ++k) {
      const More& more = more_[k];
      if (more.left == 0) continue;
      Add(more.firstLine, "and " + std::to_string(more.left) + " more " + (more.left == 1 ? kMoreOf[k].one : kMoreOf[k].many) +
                              (more.lastLine != more.firstLine ? " (to line " + std::to_string(more.lastLine) + ")" : "") +
                              ", not each told.");
    }
  }

 private:
  struct More {
    size_t shown = 0, left = 0;
    int firstLine = 0, lastLine = 0;
  };
  void Add(int line, const std::string& text) {
    if (out_) out_->push_back(ShownText(name_ + " line " + std::to_string(line) + ": " + text));
  }
  const std::string& name_;
  std::vector<std::string>* out_;
  More more_[static_cast<size_t>(FindingKind::kCount)];
  size_t told_ = 0;
};

// Where a single-valued key was first given, and the line whose value was
// taken (0: none yet).
struct Seen {
  int first = 0, taken = 0;
};

void TakeEntry(const std::vector<SettingRow>& rows, const IniEntry& entry, Settings* out, std::map<const SettingRow*, Seen>* seen,
               Findings* findings) {
  if (entry.section.empty()) {
    findings->At(entry.line, FindingKind::kBeforeSection, Quoted(entry.key) + " comes before any [section]; it is left out");
    return;
  }
  if (!KnownSection(rows, entry.section)) return;  // the header's finding covers its keys
  const SettingRow* row = FindRow(rows, entry.section, entry.key);
  std::string head = "[" + entry.section + "] " + entry.key;
  if (row == nullptr) {
    findings->At(entry.line, FindingKind::kUnknownKey, "unknown key " + Quoted(entry.key) + " in [" + entry.section + "]; it is left out");
    return;
  }
  std::string value = entry.value, why;
  const bool valid = CheckValue(*row, &value, &why);
  if (row->many != nullptr) {
    if (!valid) findings->At(entry.line, FindingKind::kBadValue, head + ": " + why + "; the setting is left out");
    if (valid) row->many(*out)->push_back(value);
    return;
  }
  // A single value given again: the later counts when it can be used, else
  // the one already taken (if any) stays.
  Seen& line = (*seen)[row];
  if (!valid) {
    findings->At(entry.line, FindingKind::kBadValue, head + ": " + why +
                                 (line.taken ? "; the value of line " + std::to_string(line.taken) + " stays"
                                             : "; the setting is left out"));
  } else if (line.first) {
    findings->At(entry.line, FindingKind::kAgain, head + " is given again (first on line " + std::to_string(line.first) +
                                 "); the later value counts");
  }
  if (!line.first) line.first = entry.line;
  if (!valid) return;
  line.taken = entry.line;
  *row->one(*out) = value;
}

}  // namespace

const std::vector<SettingRow>& SettingRows() { return kRows; }

std::string SettingsFileName(const std::string& path) { return path.empty() ? kDefaultName : path; }

void ParseSettings(const std::string& text, const std::string& name, Settings* out,
                   std::vector<std::string>* findings) {
  // Uses the door's own table; the longer form accepts any other.
  ParseSettings(text, name, kRows, out, findings);
}

void ParseSettings(const std::string& text, const std::string& name, const std::vector<SettingRow>& rows,
                   Settings* out, std::vector<std::string>* findingsOut) {
  *out = Settings{};
  Findings findings(name, findingsOut);
  IniText ini = ParseIniText(text);
  // Findings come in the order of the file's lines.
  size_t header = 0, problem = 0;
  auto upTo = [&](int line) {
    for (; header < ini.headers.size() && ini.headers[header].line < line; ++header) {
      if (!KnownSection(rows, ini.headers[header].section)) {
        findings.At(ini.headers[header].line, FindingKind::kUnknownSection,
                    "unknown section [" + ini.headers[header].section + "]; its keys are left out");
      }
    }
    for (; problem < ini.problems.size() && ini.problems[problem].line < line; ++problem) {
      findings.At(ini.problems[problem].line, FindingKind::kNoSetting, ini.problems[problem].text + "; it is left out");
    }
  };
  std::map<const SettingRow*, Seen> seen;
  for (const IniEntry& entry : ini.entries) {
    upTo(entry.line);
    TakeEntry(rows, entry, out, &seen, &findings);
  }
  upTo(1 << 30);
  findings.TellTheRest();
}

void LoadSettings(const std::string& path, Settings* out, std::vector<std::string>* findings, bool* found) {
  *out = Settings{};
  if (found) *found = false;
  const std::string name = SettingsFileName(path);
  const bool named = !path.empty();
  struct stat st;
  if (!named && lstat(ResolveName(name).c_str(), &st) != 0) return;
  std::string text, err;
  if (!ReadWholeFile(name, &text, &err, kSmallFileLimit)) {
    if (findings) findings->push_back(ShownText("Settings file " + name + " refused (" + err + "); the door goes on without it."));
    return;
  }
  if (found) *found = true;
  ParseSettings(text, name, out, findings);
}
