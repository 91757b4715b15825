// A fresh scratch directory that is the working directory while the fixture
// lives, as the door's own directory is for a run; removed afterwards.
#pragma once

#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDirCwd {
 public:
  TempDirCwd() {
    // Under $TMPDIR when set (a tmpfs makes the door's fsyncs cheap).
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zedezu-test-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~TempDirCwd() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempDirCwd(const TempDirCwd&) = delete;
  TempDirCwd& operator=(const TempDirCwd&) = delete;

  const std::string& path() const { return dir_; }

  static void Write(const std::string& name, const std::string& contents) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // Dates a file (access and modification) at a moment in seconds since
  // 1970 UTC, as a door whose clock showed it would have left the file.
  static bool Date(const std::string& name, int64_t unixSeconds) {
    const struct timeval times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
    return utimes(name.c_str(), times) == 0;
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};
