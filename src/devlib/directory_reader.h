// Lists a directory the way readdir does, with a small buffer of its own
// inside the reader (on its owner's stack) instead of the C library's
// 32 KiB allocation per listing: a door lists its directory several times as
// it starts, and those buffers would stay as dirty pages in its heap.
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

 private:
  int fd_ = -1;
  size_t length_ = 0;
  size_t at_ = 0;
  alignas(8) unsigned char buffer_[2048];
};
