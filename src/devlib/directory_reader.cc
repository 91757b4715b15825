#include "devlib/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

DirectoryReader::DirectoryReader(const std::string& dir)
    : fd_(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

DirectoryReader::~DirectoryReader() {
  if (fd_ >= 0) close(fd_);
}

const char* DirectoryReader::Next() {
  if (fd_ < 0) return nullptr;
  for (;;) {
    if (at_ >= length_) {
      ssize_t n;
      do {
        n = getdents64(fd_, buffer_, sizeof buffer_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return nullptr;
      length_ = static_cast<size_t>(n);
      at_ = 0;
    }
    const auto* e = reinterpret_cast<const struct dirent64*>(buffer_ + at_);
    at_ += e->d_reclen;
    // As readdir: an entry without an inode is a deleted one.
    if (e->d_ino != 0) return e->d_name;
  }
}
