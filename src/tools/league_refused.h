// Packets that --league-in refuses: each is moved to league-bad/ in the door
// directory (copied and removed when the inbound is on another file system)
// with its reason told on standard error and in ERROR.LOG. One that cannot be
// moved (an inbound the door may not change, a league-bad that is no folder)
// is remembered in ZEDEZU.LGR by what it is (device, inode, size, time), so
// that later runs pass over it without telling it again.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <utility>

constexpr char kLeftInPlaceFile[] = "ZEDEZU.LGR";

class RefusedPackets {
 public:
  // logHeader: the ERROR.LOG header of the command's run.
  explicit RefusedPackets(std::string logHeader) : logHeader_(std::move(logHeader)) {}
  // Reads the packets remembered as left in place.
  void Load();
  // True when the packet at path was refused and told before and is still
  // there unchanged; it stays remembered.
  bool ToldBefore(const std::string& path);
  // Moves a refused packet aside and tells why; one that cannot be moved is
  // remembered.
  void SetAside(const std::string& path, const std::string& reason, std::FILE* errors);
  // Writes what is remembered now, when that changed: the packets of the
  // last Load that are still there and those left in place since. False
  // (with err) when it cannot be written.
  bool Save(std::string* err) const;
  int toldBefore() const { return toldBefore_; }

 private:
  std::string logHeader_;
  std::set<std::string> before_, now_;
  int toldBefore_ = 0;
};
