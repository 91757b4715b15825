// A scratch folder on another file system than a given path, for the moves
// that a rename cannot make (EXDEV): a tmpfs such as /dev/shm where there is
// one, else (as root) a tmpfs mounted for this process alone in a private
// mount namespace. Removed afterwards; path() is empty when there is none,
// and the test skips.
#pragma once

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class OtherFileSystemDir {
 public:
  explicit OtherFileSystemDir(const std::string& than) {
    struct stat here;
    if (stat(than.c_str(), &here) != 0) return;
    for (const char* base : {"/dev/shm", "/run", "/var/tmp", "/tmp"}) {
      struct stat st;
      if (stat(base, &st) != 0 || st.st_dev == here.st_dev || access(base, W_OK) != 0) continue;
      if (Make(base)) return;
    }
    if (geteuid() != 0 || !Make("/tmp")) return;
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=16m") != 0) {
      rmdir(dir_.c_str());
      dir_.clear();
      return;
    }
    mounted_ = true;
  }
  ~OtherFileSystemDir() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    if (mounted_) umount(dir_.c_str());
    rmdir(dir_.c_str());
  }
  OtherFileSystemDir(const OtherFileSystemDir&) = delete;
  OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;

  const std::string& path() const { return dir_; }

 private:
  bool Make(const char* base) {
    std::string tmpl = std::string(base) + "/zedezu-other-fs-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return false;
    dir_ = tmpl;
    return true;
  }
  std::string dir_;
  bool mounted_ = false;
};
