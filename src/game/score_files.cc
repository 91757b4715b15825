#include "game/score_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devlib/clock.h"
#include "devlib/directory_glance.h"
#include "devlib/dos.h"
#include "devlib/file_set.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/caller_info.h"
#include "termio/error_log.h"
#include "termio/notice.h"
#include "league/league_files.h"
#include "game/score_listener.h"
#include "game/score_lock.h"
#include "game/score_period.h"

namespace {

constexpr char kScoFile[] = "ZEDEZU.SCO";
constexpr char kScrFile[] = "ZEDEZU.SCR";
constexpr char kHscFile[] = "ZEDEZU.HSC";
constexpr char kHswFile[] = "ZEDEZU.HSW";
constexpr char kBadSuffix[] = ".BAD";


constexpr int kTableSize = 10;


// "Leading blanks of every field are skipped."
std::string SkipBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}


// True when the text (blanks around it allowed) is exactly one number: an
// optional sign, digits with an optional decimal point.
bool IsNumber(const std::string& text) {
  std::string t = Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The score text of a value as it reads back from ZEDEZU.SCR: the last four
// characters of its number text without the leading blank, "0" for zero.
std::string ScoreTextOf(double value) {
  if (value == 0) return kZeroText;
  std::string t = NumberText(value);
  if (t.size() > 4) t = t.substr(t.size() - 4);
  return SkipBlanks(t);
}

double NextRollDayFor(double day) {
  double next = 10;
  if (day > 10) next = 20;
  if (day > 20) next = 30;
  return next;
}

AllTimeHigh StartAllTimeHigh() { return FreshAllTimeHigh(); }

// What the store keeps for the run.
struct StoreState {
  // The day of the month the run started on (SetScoreStartDay).
  double startDay = 0;
  // What UnusableScoreFiles found and the sysop has been told in this run.
  std::vector<std::string> unusableTold;
};
StoreState store;

PeriodHigh StartPeriodHigh() { return FreshPeriodHigh(NextRollDayFor(store.startDay)); }

void ResetTable(ScoreRecords& r) {
  for (int i = 1; i <= 11; ++i) r.table[i] = PlaceholderEntry();
}

// The end of a period in the records: the top ten's best becomes the
// previous period's, the next ending on rollDay, and the top ten starts
// afresh. The all-time high stays.
void EndPeriodInRecords(ScoreRecords& r, double rollDay) {
  const ScoreEntry& best = r.table[1];
  r.periodHigh = PeriodHigh{best.name, best.scoreText, rollDay};
  ResetTable(r);
}

enum class FileState { kGood, kMissing, kMalformed };

// True when any line from index `first` on holds more than blanks.
bool NonBlankFrom(const std::vector<std::string>& lines, size_t first) {
  for (size_t i = first; i < lines.size(); ++i)
    if (!Trim(lines[i]).empty()) return true;
  return false;
}

// Reads a file into lines; false (with err) when it is missing or cannot be
// read.
bool ReadLines(const std::string& name, std::vector<std::string>* lines, std::string* err) {
  lines->clear();
  TextReader reader;
  if (!reader.Open(name, err)) return false;
  std::string line;
  while (!reader.AtEnd() && reader.ReadLine(&line)) lines->push_back(line);
  return true;
}

// Keeps a copy of a malformed file beside it before the door repairs it, so
// the sysop can see what was there.
std::string KeepBadCopy(const std::string& name) {
  std::string contents, err;
  std::string copy = name + kBadSuffix;
  if (!ReadWholeFile(name, &contents, &err) || !WriteFileAtomic(copy, contents, &err)) return "";
  return copy;
}

// What loading a score file found wrong with it, handed back by the loader:
// the door tells the sysop (TellSysop), the set-up check lists it.
struct ScoreFinding {
  std::string file;
  std::string text;
  bool malformed = false;  // there but damaged: a copy as found is kept before a repair
};
using ScoreFindings = std::vector<ScoreFinding>;

void Malformed(ScoreFindings* found, const std::string& name, const std::string& problem) {
  found->push_back({name, name + ": " + problem, true});
}

// A file that is not there, or is there but cannot be used (not a regular
// file, too large, unreadable): err says which.
void Missing(ScoreFindings* found, const std::string& name, const std::string& fallback,
             const std::string& err) {
  std::string text = FileIsThere(name) ? name + " cannot be used (" + err + "); " + fallback
                                      : name + " is missing or unreadable; " + fallback;
  found->push_back({name, text, false});
}

void TellSysop(const ScoreFindings& found) {
  for (const ScoreFinding& f : found) {
    if (!f.malformed) {
      ShowSysopNotice(f.text);
      continue;
    }
    std::string copy = KeepBadCopy(f.file);
    ShowSysopNotice(f.text + (copy.empty() ? "" : "; the file as found is kept as " + copy));
  }
}

// ZEDEZU.SCO and ZEDEZU.SCR into entries 1 to 10. Entry 11 and every entry
// the files do not fill start as the placeholder. A value that is missing or
// not a number is taken from the entry's score text and the other way round,
// so one damaged file of the pair loses nothing the other still holds.
void LoadTable(ScoreRecords& r, ScoreFindings* found) {
  ScoreEntry* table = r.table;
  ResetTable(r);
  bool valueKnown[kTableSize + 1] = {};
  bool textKnown[kTableSize + 1] = {};

  std::vector<std::string> lines;
  std::string scoErr, scrErr;
  bool haveSco = ReadLines(kScoFile, &lines, &scoErr);
  std::string scoProblem;
  if (haveSco) {
    size_t n = std::min<size_t>(lines.size(), kTableSize);
    for (size_t i = 0; i < n; ++i) {
      if (IsNumber(lines[i])) {
        table[i + 1].scoreValue = TextValue(lines[i]);
        valueKnown[i + 1] = true;
      } else if (scoProblem.empty()) {
        scoProblem = "line " + std::to_string(i + 1) + " is not a number";
      }
    }
    if (scoProblem.empty() && NonBlankFrom(lines, kTableSize))
      scoProblem = "more than ten scores; the ones after the tenth are ignored";
  }

  bool haveScr = ReadLines(kScrFile, &lines, &scrErr);
  std::string scrProblem;
  if (haveScr) {
    size_t pairs = std::min<size_t>((lines.size() + 1) / 2, kTableSize);
    for (size_t k = 0; k < pairs; ++k) {
      ScoreEntry& e = table[k + 1];
      e.name = SkipBlanks(lines[2 * k]);
      if (2 * k + 1 >= lines.size()) {
        if (scrProblem.empty())
          scrProblem = "an odd number of lines (" + std::to_string(lines.size()) + "); the last name has no score";
        continue;
      }
      if (IsNumber(lines[2 * k + 1])) {
        e.scoreText = SkipBlanks(lines[2 * k + 1]);
        textKnown[k + 1] = true;
      } else if (scrProblem.empty()) {
        scrProblem = "line " + std::to_string(2 * k + 2) + " is not a score";
      }
    }
    if (scrProblem.empty() && NonBlankFrom(lines, 2 * kTableSize))
      scrProblem = "more than ten entries; the ones after the tenth are ignored";
  }

  for (int i = 1; i <= kTableSize; ++i) {
    ScoreEntry& e = table[i];
    if (!valueKnown[i] && textKnown[i]) e.scoreValue = TextValue(e.scoreText);
    if (!textKnown[i]) e.scoreText = ScoreTextOf(e.scoreValue);
  }

  if (!haveSco)
    Missing(found, kScoFile, haveScr ? "the scores are taken from ZEDEZU.SCR" : "the top ten starts empty", scoErr);
  if (!scoProblem.empty())
    Malformed(found, kScoFile, scoProblem + (haveScr ? "; such scores are taken from ZEDEZU.SCR" : ""));
  if (!haveScr) Missing(found, kScrFile, "the top ten's names start as placeholders", scrErr);
  if (!scrProblem.empty()) Malformed(found, kScrFile, scrProblem);
}

void LoadAllTimeHigh(ScoreRecords& r, ScoreFindings* found) {
  AllTimeHigh& h = r.allTimeHigh;
  h = StartAllTimeHigh();
  std::vector<std::string> lines;
  std::string err;
  if (!ReadLines(kHscFile, &lines, &err)) {
    Missing(found, kHscFile, "the all-time high starts afresh", err);
    return;
  }
  if (lines.size() >= 1) h.name = SkipBlanks(lines[0]);
  if (lines.size() >= 2) h.scoreText = SkipBlanks(lines[1]);
  if (lines.size() >= 3) h.date = SkipBlanks(lines[2]);
  // A score that is not a number never stays, whatever else is wrong, so the
  // file the next result writes holds a number.
  const bool badScore = lines.size() >= 2 && !IsNumber(h.scoreText);
  if (badScore) h.scoreText = kZeroText;
  if (lines.size() < 3) {
    Malformed(found, kHscFile, "only " + std::to_string(lines.size()) + " of its 3 lines");
  } else if (badScore) {
    Malformed(found, kHscFile, "the score is not a number; the next game's best score replaces it");
  }
}

// ZEDEZU.HSW into the period high. A missing file, or a roll day that is not
// 10, 20 or 30, is replaced from today's day of the month, as when the files
// are created; the caller writes the repaired record back.
FileState LoadPeriodHigh(ScoreRecords& r, ScoreFindings* found) {
  PeriodHigh& p = r.periodHigh;
  // A repaired record starts today's period, which goes on to its own end.
  p = StartPeriodHigh();
  CalendarDay today;
  if (CalendarDayOfDateText(TheClock().DateText().c_str(), &today)) p.nextRollDay = RollDayOfPeriod(today);
  std::vector<std::string> lines;
  std::string err;
  if (!ReadLines(kHswFile, &lines, &err)) {
    Missing(found, kHswFile, "the previous period's high starts afresh", err);
    return FileState::kMissing;
  }
  if (lines.size() >= 1) p.name = SkipBlanks(lines[0]);
  if (lines.size() >= 2) p.scoreText = SkipBlanks(lines[1]);
  std::string problem;
  if (lines.size() < 3) {
    problem = "only " + std::to_string(lines.size()) + " of its 3 lines";
  } else if (!IsNumber(lines[2]) ||
             (TextValue(lines[2]) != 10 && TextValue(lines[2]) != 20 && TextValue(lines[2]) != 30)) {
    problem = "the period's last day is not 10, 20 or 30";
  } else {
    p.nextRollDay = TextValue(lines[2]);
  }
  // As for the all-time high: the repaired record holds a number.
  if (lines.size() >= 2 && !IsNumber(p.scoreText)) {
    p.scoreText = kZeroText;
    if (problem.empty()) problem = "the score is not a number";
  }
  if (!problem.empty()) {
    Malformed(found, kHswFile, problem + "; repaired");
    return FileState::kMalformed;
  }
  return FileState::kGood;
}

std::string NumberFileLine(double value) { return NumberLine(value) + kCrLf; }
// A field as it is stored: one line, and nothing a terminal would act on, so
// a line end or an escape sequence inside a name becomes blanks. Names end up
// on other callers' screens and in the bulletins.
std::string TextLine(const std::string& text) { return BlankControls(text) + kCrLf; }
// A name as it is stored: within the bound every name the door takes in
// keeps, so that ten of them and the highs always read back.
std::string NameLine(const std::string& name) { return TextLine(BoundedName(name)); }

std::string ScoContents(const ScoreRecords& r) {
  std::string out;
  for (int i = 1; i <= kTableSize; ++i) out += NumberFileLine(r.table[i].scoreValue);
  return out;
}

std::string ScrContents(const ScoreRecords& r) {
  std::string out;
  for (int i = 1; i <= kTableSize; ++i)
    out += NameLine(r.table[i].name) + TextLine(r.table[i].scoreText);
  return out;
}

std::string HscContents(const ScoreRecords& r) {
  const AllTimeHigh& h = r.allTimeHigh;
  return NameLine(h.name) + TextLine(h.scoreText) + TextLine(h.date);
}

std::string HswContents(const ScoreRecords& r) {
  const PeriodHigh& p = r.periodHigh;
  return NameLine(p.name) + TextLine(p.scoreText) + NumberFileLine(p.nextRollDay);
}

// Loads with the findings kept from the sysop: for the parts of the records
// that a change does not touch but the listeners show (the change's own
// load has told of any damage, and the next scoreboard tells again).
void LoadQuietly(ScoreRecords& r, void (*load)(ScoreRecords&, ScoreFindings*)) {
  ScoreFindings ignored;
  load(r, &ignored);
}

// The top ten and the all-time high, for a change of the period's record.
void LoadTableAndHigh(ScoreRecords& r, ScoreFindings* found) {
  LoadTable(r, found);
  LoadAllTimeHigh(r, found);
}

// The files the listeners show the scores in.
std::vector<std::string> ShownFileNames() {
  std::vector<std::string> names;
  for (const ScoreListener* listener : ScoreListeners()) {
    const std::vector<std::string> shown = listener->ShownFiles();
    names.insert(names.end(), shown.begin(), shown.end());
  }
  return names;
}

// True when a listener shows the scores somewhere: a change then needs the
// whole records, not only the part it changes.
bool ScoresShown() { return !ShownFileNames().empty(); }

// Replaces the files as one change (see devlib/file_set.h), together with the
// files the listeners show from the records, which hold the whole new state:
// a node killed at any moment leaves the old set or, once the next change has
// replayed its record, the new one. Shown files that cannot be written are a
// notice; the score files are replaced without them.
bool ReplaceFiles(const ScoreRecords& r, const FileContents& files, std::string* err,
                  const LeagueStandings* league = nullptr) {
  FileContents all = files;
  std::vector<std::string> problems;
  for (ScoreListener* listener : ScoreListeners()) listener->ScoresChanged(r, league, &all, &problems);
  for (const std::string& problem : problems) ShowSysopNotice(problem);
  if (all.size() == files.size()) return files.empty() || ReplaceFileSet(files, kScoreRedoFile, err);
  std::string webErr;
  if (ReplaceFileSet(all, kScoreRedoFile, &webErr)) return true;
  if (!files.empty() && !ReplaceFileSet(files, kScoreRedoFile, err)) return false;
  // The score files are in place; each shown file now succeeds or fails on
  // its own (one folder gone, one bad name), each still whole or not at all.
  for (size_t i = files.size(); i < all.size(); ++i) {
    if (!WriteFileAtomic(all[i].first, all[i].second, &webErr))
      ShowSysopNotice("The web file " + ShownText(all[i].first) + " was not written (" + ShownText(webErr) + ")");
  }
  return true;
}

// True when a listener shows the scores in a file that is not there yet.
bool ShownFileMissing() {
  for (const std::string& name : ShownFileNames()) {
    if (!FileIsThere(name)) return true;
  }
  return false;
}

// Run first under every hold of the lock: completes a change that a killed
// node left unfinished and removes the temporary files of killed writes.
// False (with why) when the change could not be completed: its record and
// temporary files stay for the next hold, and nothing may change meanwhile.
bool RecoverScoreFiles(std::string* why) {
  bool replayed = false;
  std::string err;
  std::vector<std::string> names = {kScoFile, kScrFile, kHscFile, kHswFile};
  names.insert(names.end(), kLeagueFiles.begin(), kLeagueFiles.end());
  const std::vector<std::string> shown = ShownFileNames();
  names.insert(names.end(), shown.begin(), shown.end());
  if (!ReplayFileSet(kScoreRedoFile, names, &replayed, &err)) {
    *why = "an unfinished change of the score files could not be completed (" + err + ")";
    return false;
  }
  if (replayed) ShowSysopNotice("An unfinished change of the score files was completed");
  RemoveStaleTemporaries(".");
  for (const std::string& name : shown) {
    std::string target, ignored;
    if (WriteTarget(name, &target, &ignored)) RemoveStaleTemporaries(DirectoryOf(target), BaseNameOf(target));
  }
  return true;
}

// Why the lock was not had, for a notice.
std::string LockProblem(const ScoreLockHold& hold) {
  if (hold.contended()) return "the lock " + std::string(kScoreLockFile) + " is held (" + hold.error() + ")";
  return "the score lock could not be taken (" + hold.error() + ")";
}

// Takes the score lock for a change; false (with why) when it is not to be
// had or an earlier change is still unfinished.
bool BeginChange(const ScoreLockHold& hold, std::string* why) {
  if (!hold.held()) {
    *why = LockProblem(hold);
    return false;
  }
  return RecoverScoreFiles(why);
}

// BeginChange for a change of the door's own: false, with a notice that
// begins `notDone`, when it cannot begin.
bool BeginOrTell(const ScoreLockHold& hold, const char* notDone) {
  std::string why;
  if (BeginChange(hold, &why)) return true;
  ShowSysopNotice(notDone + why);
  return false;
}

// The period roll itself; the lock is held by the caller. False when the
// files could not be written (the sysop has been told).
bool RollUnderLock(ScoreRecords& r) {
  ScoreFindings found;
  LoadTable(r, &found);
  TellSysop(found);
  if (ScoresShown()) LoadQuietly(r, LoadAllTimeHigh);
  EndPeriodInRecords(r, r.periodHigh.nextRollDay);
  const std::string hsw = HswContents(r);
  std::string err;
  if (!ReplaceFiles(r, {{kHswFile, hsw}, {kScoFile, ScoContents(r)}, {kScrFile, ScrContents(r)}}, &err)) {
    ShowSysopNotice("The score period could not be ended (" + err + "); the top ten is kept");
    found.clear();
    LoadTable(r, &found);
    TellSysop(found);
    return false;
  }
  return true;
}

ScoreFindings LoadAll(ScoreRecords& r) {
  ScoreFindings found;
  LoadTable(r, &found);
  LoadAllTimeHigh(r, &found);
  LoadPeriodHigh(r, &found);
  return found;
}

}  // namespace

void LoadScoreFiles(ScoreRecords* records) { TellSysop(LoadAll(*records)); }

std::vector<std::string> UnusableScoreFiles() {
  std::vector<std::string> found;
  for (const char* name :
       {kScoFile, kScrFile, kHscFile, kHswFile, kScoreLockFile, kScoreQueueFile, kScoreRedoFile}) {
    const std::string kind = IrregularKind(name);
    if (kind.empty()) continue;
    found.push_back(std::string(name) + " is " + kind +
                    ", not a regular file: no score can be recorded until it is removed (the door makes the "
                    "file afresh)");
  }
  return found;
}

namespace {

// True when the score set can be changed; otherwise tells the sysop what
// stands in the way, each file once per run.
bool ScoreFilesUsable() {
  const std::vector<std::string> found = UnusableScoreFiles();
  for (const std::string& text : found) {
    std::vector<std::string>& told = store.unusableTold;
    if (std::find(told.begin(), told.end(), text) != told.end()) continue;
    told.push_back(text);
    ShowLoggedNotice(text, ErrorLogHeaderNow());
  }
  return found.empty();
}

}  // namespace

void ScoreFilesResetForTests() {
  store.unusableTold.clear();
  store.startDay = 0;
}

void SetScoreStartDay(double dayOfMonth) { store.startDay = dayOfMonth; }

namespace {

// The set-up check's findings, the records loaded into r.
std::vector<std::string> FindingsLoading(ScoreRecords& r) {
  std::vector<std::string> findings;
  for (const ScoreFinding& f : LoadAll(r)) findings.push_back(f.text);
  if (FileIsThere(kScoreRedoFile)) {
    findings.push_back(std::string(kScoreRedoFile) +
                       ": a change of the score files was left unfinished; the next change completes it");
  }
  return findings;
}

}  // namespace

std::vector<std::string> ScoreFileFindings() {
  ScoreRecords r;
  return FindingsLoading(r);
}

void CreateScoreFiles() {
  if (!ScoreFilesUsable()) return;
  ScoreLockHold hold(kScoFile);
  if (!BeginOrTell(hold, "The score files could not be created: ")) return;
  // Another node that started at the same moment may have created them while
  // this one waited for the lock; its files (and any score already in them)
  // stay.
  if (FileIsThere(kScoFile)) return;
  ScoreRecords r;
  ResetTable(r);
  r.allTimeHigh = StartAllTimeHigh();
  r.periodHigh = StartPeriodHigh();
  std::string err;
  // ZEDEZU.SCO goes last: its presence is what tells a later start that the
  // set exists, so a creation cut short is made again and needs no record.
  if (!CreateFileSet({{kScrFile, ScrContents(r)},
                      {kHscFile, HscContents(r)},
                      {kHswFile, HswContents(r)},
                      {kScoFile, ScoContents(r)}},
                     &err)) {
    ShowSysopNotice("The score files could not be created (" + err + ")");
  }
}

bool PeriodHighEnded(const PeriodHigh& high, int* rollDay) {
  CalendarDay today;
  if (!CalendarDayOfDateText(TheClock().DateText().c_str(), &today)) return false;
  // ZEDEZU.HSW is written when a period starts (and when a tool changes the
  // scores): its time tells a period of months ago from today's.
  CalendarDay written = today;
  std::string path;
  struct stat st {};
  if (StatName(kHswFile, &path, &st)) written = LocalCalendarDay(static_cast<int64_t>(st.st_mtime));
  *rollDay = RollDayOfPeriod(today);
  return ScorePeriodEnded(high.nextRollDay, written, today);
}

void CheckScorePeriod() {
  if (!ScoreFilesUsable()) return;
  ScoreLockHold hold(kScoFile);
  if (!BeginOrTell(hold, "The score period was not checked: ")) return;
  ScoreRecords r;
  PeriodHigh& p = r.periodHigh;
  ScoreFindings found;
  const FileState state = LoadPeriodHigh(r, &found);
  TellSysop(found);
  if (state != FileState::kGood) {
    // A record rebuilt from today's date starts a period; it ends nothing.
    if (ScoresShown()) LoadQuietly(r, LoadTableAndHigh);
    std::string err;
    if (!ReplaceFiles(r, {{kHswFile, HswContents(r)}}, &err))
      ShowSysopNotice("ZEDEZU.HSW could not be repaired (" + err + ")");
    return;
  }
  int rollDay = 0;
  if (PeriodHighEnded(p, &rollDay)) {
    p.nextRollDay = rollDay;
    if (!RollUnderLock(r)) return;
  }
  // The shown files are there from the first start that names them.
  if (ShownFileMissing()) {
    LoadQuietly(r, LoadTableAndHigh);
    std::string err;
    ReplaceFiles(r, {}, &err);
  }
}

void RollScorePeriod() {
  if (!ScoreFilesUsable()) return;
  ScoreLockHold hold(kScoFile);
  if (!BeginOrTell(hold, "The score period was not ended: ")) return;
  ScoreRecords r;
  LoadQuietly(r, [](ScoreRecords& records, ScoreFindings* ignored) { LoadPeriodHigh(records, ignored); });
  RollUnderLock(r);
}

void RecordGameResult(const GameResult& result) {
  // One listing of the door directory for the whole record.
  DirectoryGlanceScope glance;
  if (!ScoreFilesUsable()) return;
  const std::string what = BlankControls(result.userName) + "'s score of" + NumberText(result.finalScore);
  ScoreLockHold hold(kScoFile);
  std::string why;
  if (!BeginChange(hold, &why)) {
    if (hold.held()) {
      why = "The score files were not changed: " + why;
    } else {
      why = (hold.contended() ? "The score files are locked by another node ("
                              : "The score files could not be locked (") + hold.error() + ")";
    }
    ShowSysopNotice(why + "; " + what + " was not recorded");
    return;
  }
  ScoreRecords r;
  LoadScoreFiles(&r);
  ScoreEntry* table = r.table;
  table[11] = ScoreEntry{BlankControls(result.userName), BlankControls(result.scoreText), result.finalScore};
  for (int j = 11; j >= 2; --j)
    if (table[j].scoreValue > table[j - 1].scoreValue) std::swap(table[j], table[j - 1]);
  AllTimeHigh& high = r.allTimeHigh;
  if (table[1].scoreValue > TextValue(high.scoreText))
    high = AllTimeHigh{table[1].name, table[1].scoreText, TheClock().DateText()};
  FileContents files = {{kScoFile, ScoContents(r)}, {kScrFile, ScrContents(r)}, {kHscFile, HscContents(r)}};
  // What follows a result (the league's queue) changes with the score files,
  // as one change.
  for (ScoreListener* listener : ScoreListeners()) {
    std::string notice;
    listener->ResultRecorded(result, &files, &notice);
    if (!notice.empty()) ShowSysopNotice(notice);
  }
  std::string err;
  if (!ReplaceFiles(r, files, &err))
    ShowSysopNotice("The score files could not be written (" + err + "); " + what + " was not recorded");
}

bool BeginScoreFilesChange(const ScoreLockHold& hold, std::string* why) { return BeginChange(hold, why); }

bool ReplaceLeagueFileSet(const FileContents& files, const LeagueStandings& standings, std::string* err) {
  if (!ScoresShown()) return ReplaceFileSet(files, kScoreRedoFile, err);
  // The shown files show the score files too: they are read (and told of
  // nothing) to write them.
  ScoreRecords r;
  LoadAll(r);
  return ReplaceFiles(r, files, err, &standings);
}

bool ReadScoreFilesLocked(ScoreRecords* records, std::vector<std::string>* findings, std::string* err) {
  ScoreLockHold hold(kScoFile);
  if (!BeginChange(hold, err)) return false;
  *findings = FindingsLoading(*records);
  EndPeriodAsAStartWould(records, findings);
  return true;
}

bool EndPeriodAsAStartWould(ScoreRecords* records, std::vector<std::string>* told) {
  int rollDay = 0;
  if (!FileIsThere(kHswFile) || !PeriodHighEnded(records->periodHigh, &rollDay)) return false;
  ScoreEntry* table = records->table;
  if (told) {
    told->push_back("The period's top ten has ended; " +
                    (IsPlaceholderEntry(table[1])
                         ? std::string("nobody entered it")
                         : "its best, " + BlankControls(table[1].name) + " " + BlankControls(table[1].scoreText) +
                               ", is the previous period's best") +
                    ", as the next start of the door makes it");
  }
  EndPeriodInRecords(*records, rollDay);
  return true;
}

bool ChangeScoreFiles(const ScoreChange& change, std::string* err) {
  ScoreLockHold hold(kScoFile);
  if (!BeginChange(hold, err)) return false;
  ScoreRecords r;
  LoadScoreFiles(&r);
  // A period that has ended ends with the tool's change, as a start ends it.
  EndPeriodAsAStartWould(&r, nullptr);
  FileContents files;
  if (!change(&r, &files, err)) return false;
  // ZEDEZU.SCO last, as when the files are created.
  files.insert(files.end(), {{kScrFile, ScrContents(r)},
                             {kHscFile, HscContents(r)},
                             {kHswFile, HswContents(r)},
                             {kScoFile, ScoContents(r)}});
  return ReplaceFiles(r, files, err);
}

bool LoadScoreFilesFrom(const std::string& folder, ScoreRecords* records, std::vector<std::string>* findings,
                        std::string* err) {
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(folder.c_str()) != 0) {
    *err = "cannot open the folder " + folder + ": " + std::strerror(errno);
    if (here >= 0) close(here);
    return false;
  }
  findings->clear();
  for (const char* name : {kScoFile, kScrFile, kHscFile, kHswFile}) {
    if (!FileIsThere(name)) findings->push_back(std::string(name) + " is not there");
  }
  for (const ScoreFinding& f : LoadAll(*records)) findings->push_back(f.text);
  const bool back = fchdir(here) == 0;
  close(here);
  if (!back) {
    *err = std::string("cannot go back to the door directory: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteWebFilesNow(std::string* err) {
  ScoreLockHold hold(kScoFile);
  if (!BeginChange(hold, err)) return false;
  ScoreRecords r;
  LoadScoreFiles(&r);
  // The web files show a period that has ended as the next start will.
  EndPeriodAsAStartWould(&r, nullptr);
  return ReplaceFiles(r, {}, err);
}
