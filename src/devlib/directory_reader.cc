#include "devlib/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace {
int listings = 0;
}  // namespace

DirectoryReader::DirectoryReader(const std::string& dir)
    : fd_(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      buffer_(small_),
      size_(sizeof small_) {
  if (fd_ >= 0) ++listings;
}

int DirectoryReader::Listings() { return listings; }

DirectoryReader::~DirectoryReader() {
  if (fd_ >= 0) close(fd_);
  if (large_) munmap(large_, kLargeBytes);
}

const char* DirectoryReader::Next() {
  if (fd_ < 0) return nullptr;
  for (;;) {
    if (at_ >= length_) {
      // A read that came near to filling the small buffer tells of a large
      // directory: the rest comes through the large one (or on through the
      // small one, should no memory be had).
      if (!large_ && length_ + 512 > sizeof small_) {
        void* m = mmap(nullptr, kLargeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m != MAP_FAILED) {
          large_ = m;
          buffer_ = static_cast<unsigned char*>(m);
          size_ = kLargeBytes;
        }
      }
      ssize_t n;
      do {
        n = getdents64(fd_, buffer_, size_);
      } while (n < 0 && errno == EINTR);
      ++reads_;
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
