// The lock that every change of the score files runs under, shared by all
// nodes in the door directory.
#pragma once

#include <string>

constexpr char kScoreLockFile[] = "ZEDEZU.LCK";
// The queue a node waits in for the lock.
constexpr char kScoreQueueFile[] = "ZEDEZU.LCQ";
// The redo record of a change of the score files that is under way.
constexpr char kScoreRedoFile[] = "ZEDEZU.RDO";

// Holds the score lock for its lifetime. The lock is taken once per process:
// a hold made inside another (the period roll inside the period check) shares
// the outer one. progressFile is a file every change replaces; while it keeps
// changing, other nodes are getting on and a waiter goes on waiting.
class ScoreLockHold {
 public:
  explicit ScoreLockHold(const std::string& progressFile);
  ~ScoreLockHold();
  ScoreLockHold(const ScoreLockHold&) = delete;
  ScoreLockHold& operator=(const ScoreLockHold&) = delete;
  bool held() const { return held_; }
  // Why the lock could not be had.
  const std::string& error() const { return error_; }
  // Not held because another node holds it (rather than because the lock
  // files cannot be made or opened).
  bool contended() const { return contended_; }

 private:
  bool held_ = false;
  bool contended_ = false;
  std::string error_;
};
