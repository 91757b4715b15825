// DOS services on Linux.
//
// Names: the door and the boards speak DOS names ("C:\PCB\PCBOARD.SYS",
// "ZEDEZU.SCO"). ResolveName turns one into a Linux path:
//   - a drive prefix ("C:") is dropped; what follows keeps its meaning, so
//     "C:\PCB\PCBOARD.SYS" is the rooted path /PCB/PCBOARD.SYS and "C:X.CFG"
//     is X.CFG in the working directory (there are no drives on Linux; a sysop
//     names Linux directories directly);
//   - `\` and `/` both separate directories; empty parts are ignored;
//   - relative names stay relative to the working directory;
//   - each part takes the entry of exactly that name when one exists, else
//     the first (in byte order) whose name equals it ignoring ASCII case, else
//     the program's own spelling (so a new file is created as spelled).
//
// Find-first: the pattern is matched the way DOS matches an 8.3 pattern,
// separately for the name and for the extension (the text after the last
// dot): `?` matches any one character, and also nothing at the end of the
// part; `*` matches the rest of the part (anything written after it in the
// same part is ignored, as in DOS). "*" alone and "*.*" match every name.
// Matching ignores ASCII case. Linux names longer than 8.3 match by the same
// rules.
#include "devlib/dos.h"
#include "devlib/directory_glance.h"
#include "devlib/directory_reader.h"
#include "devlib/key_path.h"
#include "devlib/text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// What SetNetworkRetry last stored; DOS starts with 3 retries, 1 loop apart.
struct NetworkRetry {
  int count = 3;
  int delay = 1;
};
NetworkRetry retry;

constexpr int kAttrReadOnly = 0x01;
constexpr int kAttrHidden = 0x02;
constexpr int kAttrSystem = 0x04;
constexpr int kAttrDirectory = 0x10;
constexpr int kAttrArchive = 0x20;

// Offsets in the 43-byte transfer area.
constexpr size_t kDtaAttribute = 21;
constexpr size_t kDtaTime = 22;
constexpr size_t kDtaDate = 24;
constexpr size_t kDtaSize = 26;
constexpr size_t kDtaName = 30;
constexpr size_t kDtaLength = 43;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string DropDrive(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return name.substr(2);
  }
  return name;
}

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

// One part of a name: `?` matches one character or nothing at the end; `*`
// matches the rest.
bool MatchPart(const std::string& pattern, const std::string& name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= name.size()) {
      // The name is used up: only trailing `?` and `*` may remain.
      for (size_t j = i; j < pattern.size(); ++j) {
        if (pattern[j] != '?' && pattern[j] != '*') return false;
      }
      return true;
    }
    if (p != '?' && UpperChar(p) != UpperChar(name[i])) return false;
  }
  return i == name.size();
}

void SplitExtension(const std::string& name, std::string* base, std::string* ext, bool* hasDot) {
  size_t dot = name.rfind('.');
  // A leading dot (a Linux hidden name) belongs to the name.
  if (dot == std::string::npos || dot == 0) {
    *base = name;
    ext->clear();
    *hasDot = false;
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
    *hasDot = true;
  }
}

bool DosMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*" || pattern == "*.*") return true;
  std::string pb, pe, nb, ne;
  bool pDot, nDot;
  SplitExtension(pattern, &pb, &pe, &pDot);
  SplitExtension(name, &nb, &ne, &nDot);
  if (!pDot) pe.clear();  // "NAME" matches only names without an extension
  return MatchPart(pb, nb) && MatchPart(pe, ne);
}

// The matches of a DOS pattern in a directory, a few at a time in byte
// order: each call fills `batch` with the smallest matches above `after`
// (all of them when after is null), sorted, "." and ".." and `skip` left
// out; false when the directory cannot be listed. A directory that many
// nodes share holds thousands of names, and a find-first wants only its
// first match that the attribute mask takes: no list of them all is kept.
constexpr size_t kMatchBatch = 8;

bool NextMatches(const std::string& dir, const std::string& pattern, const std::string* after,
                 const std::string& skip, std::vector<std::string>* batch, int* error) {
  DirectoryReader d(dir);
  if (!d.Open()) {
    if (error) *error = errno;
    return false;
  }
  batch->clear();
  while (const char* e = d.Next()) {
    if (std::strcmp(e, ".") == 0 || std::strcmp(e, "..") == 0 || skip == e) continue;
    if ((after && *after >= e) || !DosMatch(pattern, e)) continue;
    if (batch->size() == kMatchBatch && batch->back() <= e) continue;
    if (batch->size() == kMatchBatch) batch->pop_back();
    batch->insert(std::upper_bound(batch->begin(), batch->end(), std::string(e)), e);
  }
  return true;
}

void PutWord(std::string& buf, size_t at, uint32_t v) {
  buf[at] = static_cast<char>(v & 0xFF);
  buf[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void FillTransferArea(std::string& buf, const std::string& name, const struct stat& st, int attr) {
  size_t need = std::max(kDtaLength, kDtaName + name.size() + 1);
  if (buf.size() < need) buf.resize(need, '\0');
  std::fill(buf.begin(), buf.begin() + need, '\0');
  buf[kDtaAttribute] = static_cast<char>(attr);
  struct tm tm {};
  time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
  PutWord(buf, kDtaTime,
          static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)));
  PutWord(buf, kDtaDate,
          static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday));
  uint64_t size = st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
  uint32_t size32 = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  PutWord(buf, kDtaSize, size32 & 0xFFFF);
  PutWord(buf, kDtaSize + 2, size32 >> 16);
  // The name, NUL ended; a Linux name longer than 8.3 makes the area longer.
  std::copy(name.begin(), name.end(), buf.begin() + kDtaName);
}

// The entry `e` of `dir` when it is there (a dangling link is not) and the
// attribute mask takes it: its transfer area filled.
bool ExactEntry(const std::string& dir, const std::string& e, int attributes, std::string& workBuffer) {
  struct stat st;
  if (stat(Join(dir == "." ? "" : dir, e).c_str(), &st) != 0) return false;
  int attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
  } else {
    attr |= kAttrArchive;
    if (!S_ISREG(st.st_mode)) attr |= kAttrSystem;
  }
  if ((st.st_mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (e[0] == '.') attr |= kAttrHidden;
  // Normal files always match; hidden, system and directory entries only
  // when the mask asks for them.
  int special = attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
  if ((special & ~attributes) != 0) return false;
  FillTransferArea(workBuffer, e, st, attr);
  return true;
}

// The entry of `dir` equal to `name` but for case that a sorted listing
// gives first, found as the directory is read: no list of its names is built
// (a directory that many nodes share holds thousands).
bool FirstEntryIgnoringCase(const std::string& dir, const std::string& name, std::string* chosen) {
  DirectoryReader d(dir);
  bool found = false;
  while (const char* e = d.Next()) {
    if (std::strcmp(e, ".") == 0 || std::strcmp(e, "..") == 0) continue;
    if (SameIgnoringCase(e, name) && (!found || *chosen > e)) {
      *chosen = e;
      found = true;
    }
  }
  return found;
}

}  // namespace

std::string ResolveName(const std::string& dosName) { return ResolveName(dosName, nullptr); }

std::string ResolveName(const std::string& dosName, struct stat* found) {
  std::string name = DropDrive(dosName);
  bool rooted = !name.empty() && IsSeparator(name[0]);
  std::string path = rooted ? "/" : "";
  std::string part;
  // The last path whose lstat succeeded, and that lstat.
  std::string statted;
  struct stat st;
  // The entry a name part stands for in `path`: the exact spelling, else the
  // first entry equal to it but for case. False when there is none.
  auto find = [&](const std::string& p, std::string* chosen) {
    *chosen = p;
    if (p == "." || p == "..") return true;
    if (lstat(Join(path, p).c_str(), &st) == 0) {
      statted = Join(path, p);
      GlanceFound(path, p);
      return true;
    }
    return !GlanceRulesOutSpellings(path, p) && FirstEntryIgnoringCase(path, p, chosen);
  };
  auto take = [&](const std::string& p) {
    if (p.empty()) return;
    std::string chosen;
    // As in DOS, "NAME." is NAME without an extension.
    if (!find(p, &chosen) && p.size() > 1 && p.back() == '.' && p != "..") {
      std::string bare;
      if (find(p.substr(0, p.size() - 1), &bare)) chosen = bare;
    }
    path = Join(path, chosen);
  };
  for (char c : name) {
    if (IsSeparator(c)) {
      take(part);
      part.clear();
    } else {
      part += c;
    }
  }
  take(part);
  if (found) {
    if (!path.empty() && statted == path) {
      *found = st;
    } else {
      found->st_mode = 0;
    }
  }
  return path;
}

void FindFirst(const std::string& name, int attributes, std::string& workBuffer, int& result) {
  std::string n = DropDrive(name.substr(0, name.find('\0')));
  size_t sep = n.find_last_of("\\/");
  std::string dirPart = sep == std::string::npos ? "" : n.substr(0, sep + 1);
  std::string pattern = sep == std::string::npos ? n : n.substr(sep + 1);
  bool wild = pattern.find_first_of("*?") != std::string::npos;

  std::string dir;
  if (dirPart.empty()) {
    dir = ".";
  } else {
    dir = ResolveName(dirPart);
    if (dir.empty()) dir = ".";
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      result = kDosPathNotFound;
      return;
    }
  }
  // A name without wildcards that is there as spelled is that entry: an exact
  // spelling wins over one that matches only ignoring case, so the directory
  // need not be listed.
  if (!wild && pattern != "." && pattern != ".." && ExactEntry(dir, pattern, attributes, workBuffer)) {
    result = kDosFound;
    return;
  }
  int notFound = wild ? kDosNoMoreFiles : kDosFileNotFound;
  if (pattern.empty() || (!wild && GlanceRulesOutSpellings(dir, pattern))) {
    result = notFound;
    return;
  }
  // The exact spelling has been tried above; the rest in byte order, the
  // first that the mask takes.
  const std::string skip = wild ? std::string() : pattern;
  std::vector<std::string> batch;
  std::string after;
  for (bool first = true;; first = false) {
    int error = 0;
    if (!NextMatches(dir, pattern, first ? nullptr : &after, skip, &batch, &error)) {
      if (first) {
        result = error == ENOENT || error == ENOTDIR ? kDosPathNotFound : 5;  // 5: access denied
      } else {
        result = notFound;
      }
      return;
    }
    for (const std::string& e : batch) {
      if (ExactEntry(dir, e, attributes, workBuffer)) {
        result = kDosFound;
        return;
      }
    }
    if (batch.size() < kMatchBatch) break;
    after = batch.back();
  }
  result = notFound;
}

void ShareInstalled(int& flag) { flag = -1; }

void SetNetworkRetry(int retries, int delay) {
  retry.count = retries;
  retry.delay = delay;
}

int NetworkRetryCount() { return retry.count; }
int NetworkRetryDelay() { return retry.delay; }

void DosResetForTests() {
  retry.count = 3;
  retry.delay = 1;
}

KEY_PATH int ColourAttribute(int foreground, int background) {
  if (foreground >= 16 && foreground <= 31) {
    foreground -= 16;
    background += 8;
  }
  return (foreground + 16 * background) & 0xFF;
}

int FileExists(const std::string& name) {
  std::string work(45, '\0');
  // A pattern for the working directory that a name found there in this
  // step of the door matches: there, without a listing.
  if (name.find_first_of("*?") != std::string::npos && name.find_first_of("\\/:") == std::string::npos) {
    const std::string seen = GlanceFoundMatching(DosMatch, name);
    if (!seen.empty() && ExactEntry(".", seen, 63, work)) return -1;
  }
  int code = 0;
  FindFirst(name + '\0', 63, work, code);
  // A missing directory means the file is not there either.
  return code == kDosFileNotFound || code == kDosNoMoreFiles || code == kDosPathNotFound ? 0 : -1;
}

bool FileIsThere(const std::string& name) { return FileExists(name) != 0; }
