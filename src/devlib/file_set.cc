#include "devlib/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"

namespace {

// The record: a first line that says what it is, then one line per file,
// the file's name and its temporary file's name in the target's directory.
constexpr char kRedoHeader[] = "ZEDEZU REDO 1";
constexpr char kSeparator = '\t';

void AbandonAll(std::vector<PendingFile>* pending) {
  for (PendingFile& p : *pending) AbandonFile(&p);
}

bool RecordFor(const std::vector<PendingFile>& pending, std::string* record, std::string* err) {
  *record = std::string(kRedoHeader) + kCrLf;
  for (const PendingFile& p : pending) {
    std::string temp = BaseNameOf(p.temp);
    if (temp.find_first_of("\t\r\n") != std::string::npos || p.name.find_first_of("\t\r\n") != std::string::npos) {
      *err = "cannot write " + p.name + ": its name cannot be recorded";
      return false;
    }
    *record += p.name + kSeparator + temp + kCrLf;
  }
  return true;
}

// One line of a record: renames its temporary file over its target when the
// line is sound and the temporary file is still there. False (with err) when
// that rename fails: the record must stay for the next try.
bool ReplayLine(const std::string& line, const std::vector<std::string>& names, std::string* err) {
  size_t tab = line.find(kSeparator);
  if (tab == std::string::npos) return true;
  std::string name = line.substr(0, tab), tempBase = line.substr(tab + 1);
  if (std::find(names.begin(), names.end(), name) == names.end()) return true;
  if (!IsTemporaryFor(tempBase, "")) return true;
  std::string target;
  if (!WriteTarget(name, &target, err)) return false;
  if (!IsTemporaryFor(tempBase, BaseNameOf(target))) return true;
  std::string temp = DirectoryOf(target) + "/" + tempBase;
  struct stat st;
  if (lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  if (rename(temp.c_str(), target.c_str()) != 0) {
    *err = "cannot finish the change of " + name + ": " + std::strerror(errno);
    return false;
  }
  SyncDirectory(DirectoryOf(target));
  return true;
}

// The directories the renames of the set are made in, each once.
std::vector<std::string> DirectoriesOf(const std::vector<PendingFile>& pending) {
  std::vector<std::string> dirs;
  for (const PendingFile& p : pending) {
    std::string dir = DirectoryOf(p.target);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  return dirs;
}

void SyncDirectories(const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) SyncDirectory(dir);
}

// Renames every file of the set into place (no flush in between); false (with
// err) at the first that fails, with the rest of the temporary files left
// where they are.
bool RenameAll(std::vector<PendingFile>* pending, std::string* err) {
  for (PendingFile& p : *pending) {
    if (RenameIntoPlace(&p, err)) continue;
    for (PendingFile& rest : *pending) LetGoOfFile(&rest);
    return false;
  }
  return true;
}

// Writes every temporary file, then flushes them together.
bool PrepareAll(const FileContents& files, std::vector<PendingFile>* pending, std::string* err) {
  pending->resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!PrepareFile(files[i].first, files[i].second, &(*pending)[i], err, Flush::kForReaders)) {
      AbandonAll(pending);
      return false;
    }
  }
  if (FlushTogether(pending, err)) return true;
  AbandonAll(pending);
  return false;
}

}  // namespace

// The flushes, and what each one is for:
//  - the temporary files (together, see FlushTogether), before the record
//    names them: a file renamed into place must hold its new contents
//    whatever survives a crash;
//  - the record (file and directory, in WriteFileAtomic) before the first
//    rename: a rename that reaches the disk must find the record there to
//    complete the set;
//  - the directories, once, after the last rename and before the record is
//    removed: the removal must not reach the disk while a rename has not.
// The renames need no flush of their own between them (the record completes
// any that a crash loses), and the removal none after it: a record that comes
// back after a crash names temporary files that are gone, and its replay
// changes nothing.
bool ReplaceFileSet(const FileContents& files, const std::string& redoName, std::string* err) {
  std::vector<PendingFile> pending;
  if (!PrepareAll(files, &pending, err)) return false;
  std::string record;
  if (!RecordFor(pending, &record, err) || !WriteFileAtomic(redoName, record, err)) {
    AbandonAll(&pending);
    return false;
  }
  // From here on the record completes the change should this process die.
  // When a rename fails, the record and the remaining temporary files stay:
  // the next replay finishes what it can.
  const std::vector<std::string> dirs = DirectoriesOf(pending);
  if (!RenameAll(&pending, err)) return false;
  SyncDirectories(dirs);
  std::string redoPath = ResolveName(redoName);
  unlink(redoPath.c_str());
  return true;
}

// No record: until the marker (the last file) is there the set does not
// exist, and a crash before it leaves files that the next creation replaces.
// The flushes: the temporary files (together), so that no file is there
// without its contents; the directories once before the marker's rename, so that the
// marker never reaches the disk before the others. The marker's own rename
// needs none: lost in a crash, the set is simply created again.
bool CreateFileSet(const FileContents& files, std::string* err) {
  std::vector<PendingFile> pending;
  if (files.empty() || !PrepareAll(files, &pending, err)) return false;
  PendingFile marker = pending.back();
  pending.pop_back();
  const std::vector<std::string> dirs = DirectoriesOf(pending);
  if (!RenameAll(&pending, err)) {
    AbandonFile(&marker);
    return false;
  }
  SyncDirectories(dirs);
  return RenameIntoPlace(&marker, err);
}

bool ReplayFileSet(const std::string& redoName, const std::vector<std::string>& names, bool* replayed,
                   std::string* err) {
  *replayed = false;
  std::string redoPath = ResolveName(redoName);
  struct stat st;
  if (lstat(redoPath.c_str(), &st) != 0) return true;
  std::string contents;
  if (!ReadWholeFile(redoName, &contents, err)) return false;
  TextReader reader;
  reader.OpenText(contents);
  std::string line;
  if (!reader.ReadLine(&line) || line != kRedoHeader) {
    unlink(redoPath.c_str());
    *err = redoName + " is no record of an unfinished change; it was removed";
    return false;
  }
  // Every line is tried; one that fails keeps the record, and its temporary
  // file, for the next holder of the lock.
  bool done = true;
  while (reader.ReadLine(&line)) {
    std::string why;
    if (!ReplayLine(line, names, &why) && done) {
      done = false;
      *err = why;
    }
  }
  if (!done) return false;
  unlink(redoPath.c_str());
  SyncDirectory(DirectoryOf(redoPath));
  *replayed = true;
  return true;
}
