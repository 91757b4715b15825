#include "tools/league_refused.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "devlib/file_move.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "game/game_config.h"
#include "tools/league_mailer.h"

namespace {

// What a file is, as one word: a file replaced or changed under the same
// name is another packet and is looked at afresh.
std::string IdentityOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A free name in league-bad for the packet (a number added where it is
// taken).
std::string BadName(const std::string& path) {
  const std::string base = std::string(kLeagueBadFolder) + "/" + BaseNameOf(path);
  std::string target = base;
  struct stat st;
  for (int n = 1; lstat(target.c_str(), &st) == 0 && n < 1000; ++n) target = base + "." + std::to_string(n);
  return target;
}

}  // namespace

void RefusedPackets::Load() {
  before_.clear();
  std::string text, err;
  if (!ReadWholeFile(kLeftInPlaceFile, &text, &err, kDisplayFileLimit)) return;  // none yet, or unreadable
  TextReader reader;
  reader.OpenText(text);
  std::string line;
  while (reader.ReadLine(&line)) {
    const std::string identity = line.substr(0, line.find('\t'));
    if (!identity.empty()) before_.insert(identity);
  }
}

bool RefusedPackets::ToldBefore(const std::string& path) {
  if (before_.empty()) return false;  // the usual case: no look at the file
  const std::string identity = IdentityOf(path);
  if (identity.empty() || before_.count(identity) == 0) return false;
  now_.insert(identity);
  ++toldBefore_;
  return true;
}

void RefusedPackets::SetAside(const std::string& path, const std::string& reason, std::FILE* errors) {
  mkdir(kLeagueBadFolder, 0755);
  const std::string target = BadName(path);
  const std::string identity = IdentityOf(path);
  std::string where, err;
  if (MoveFileTo(path, target, &err)) {
    where = "moved to " + target;
  } else {
    where = "left in place: " + err + "; later runs pass over it";
    if (!identity.empty()) now_.insert(identity);
  }
  // The name is the sender's and the reason may quote the packet: neither
  // reaches a terminal or the log with a control byte in it.
  const std::string text = "refused " + ShownText(BaseNameOf(path)) + ": " + ShownText(reason) + " (" +
                           ShownText(where) + ")";
  std::fprintf(errors, "zedezu: %s\n", text.c_str());
  std::fflush(errors);
  LogGameError(logHeader_, "League: " + text);
}

bool RefusedPackets::Save(std::string* err) const {
  if (now_ == before_) return true;
  if (now_.empty()) {
    if (unlink(kLeftInPlaceFile) == 0 || errno == ENOENT) return true;
    *err = "cannot remove " + std::string(kLeftInPlaceFile);
    return false;
  }
  std::string text;
  for (const std::string& identity : now_) text += identity + kCrLf;
  return WriteFileAtomic(kLeftInPlaceFile, text, err);
}
