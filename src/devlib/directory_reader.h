// Lists a directory the way readdir does, first through a small buffer
// inside the reader (on its owner's stack) instead of the C library's 32 KiB
// allocation per listing: a door lists its directory several times as it
// starts, and those buffers would stay as dirty pages in its heap. A
// directory that fills the small buffer (many nodes' files) is read on
// through a 64 KiB mapping of its own, given back when the reader goes: no
// more reads than readdir takes, and nothing left in the heap.
#pragma once

#include <cstddef>
#include <string>

class DirectoryReader {
 public:
  // Opens `dir` ("" is the working directory); Open() tells whether it did.
  explicit DirectoryReader(const std::string& dir);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // False with errno set when the directory could not be opened.
  bool Open() const { return fd_ >= 0; }
  // The next entry's name (".", ".." included), or nullptr at the end or on
  // a read error. Valid until the next call.
  const char* Next();
  // The reads of the directory so far (for the tests).
  int Reads() const { return reads_; }
  // The directories readers have opened in this process (for the tests).
  static int Listings();

 private:
  static constexpr size_t kLargeBytes = 65536;
  int fd_ = -1;
  int reads_ = 0;
  unsigned char* buffer_;
  size_t size_;
  size_t length_ = 0;
  size_t at_ = 0;
  void* large_ = nullptr;
  alignas(8) unsigned char small_[2048];
};
