#include "game/score_lock.h"

#include <sys/stat.h>

#include <string>

#include "devlib/dos.h"
#include "devlib/files.h"

namespace {

// A node that has just let go of the lock would take it again and again
// while the others sleep between their tries. The nodes therefore first
// queue at a turnstile: only its holder tries the score lock, and it lets the
// turnstile go once it has the score lock, so the lock passes from node to
// node.
//
// A node waits at the turnstile in rounds. While the score files keep
// changing the others are getting on and it waits on (up to kMostRounds);
// after kStalledRounds without a change some node has hung with the lock and
// it gives up.
constexpr const char* kTurnstileFile = kScoreQueueFile;
constexpr int kRoundTries = 50;
constexpr int kRoundDelayMs = 5;   // a round is about a quarter of a second
constexpr int kStalledRounds = 8;  // about two seconds without progress
constexpr int kMostRounds = 120;   // about thirty seconds in all
constexpr int kLockTries = 2000;
constexpr int kLockDelayMs = 1;    // only the turnstile's holder tries this

// The node's two locks, and how many ScoreLocks of this process hold the
// score lock now.
struct NodeLocks {
  FileLock score;
  FileLock turnstile;
  int depth = 0;
};
NodeLocks locks;

// Changes whenever a node replaces the file.
std::string ProgressMark(const std::string& file) {
  std::string path;
  struct stat st;
  if (!StatName(file, &path, &st)) return "";
  return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

bool AcquireScoreLock(const std::string& progressFile, std::string* err, bool* contended) {
  std::string mark = ProgressMark(progressFile);
  int stalled = 0;
  *contended = true;
  for (int round = 0;; ++round) {
    if (locks.turnstile.Acquire(kTurnstileFile, kRoundTries, kRoundDelayMs, err)) break;
    // A lock file that cannot be made or opened will not come by waiting.
    if (!locks.turnstile.Contended()) {
      *contended = false;
      return false;
    }
    std::string now = ProgressMark(progressFile);
    stalled = now == mark ? stalled + 1 : 0;
    mark = now;
    if (stalled >= kStalledRounds || round + 1 >= kMostRounds) return false;
  }
  bool got = locks.score.Acquire(kScoreLockFile, kLockTries, kLockDelayMs, err);
  locks.turnstile.Release();
  if (!got) *contended = locks.score.Contended();
  return got;
}

}  // namespace

ScoreLockHold::ScoreLockHold(const std::string& progressFile) {
  if (locks.depth == 0 && !AcquireScoreLock(progressFile, &error_, &contended_)) {
    if (error_.empty()) error_ = "another node holds it";
    return;
  }
  held_ = true;
  ++locks.depth;
}

ScoreLockHold::~ScoreLockHold() {
  if (held_ && --locks.depth == 0) locks.score.Release();
}
