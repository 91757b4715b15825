// A byte ring over a slice of a channel's ring area. Fixed size, no
// allocation; the driver owns the storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SerialRing {
  uint8_t* data = nullptr;
  int size = 0;
  int head = 0;  // next byte to take
  int count = 0;

  void Attach(uint8_t* storage, int bytes) {
    data = storage;
    size = bytes;
    head = 0;
    count = 0;
  }
  void Clear() {
    head = 0;
    count = 0;
  }
  int Free() const { return size - count; }
  bool Empty() const { return count == 0; }

  // Appends up to n bytes; returns how many fitted.
  int Put(const uint8_t* bytes, int n) {
    if (n > Free()) n = Free();
    int tail = (head + count) % size;
    int first = n < size - tail ? n : size - tail;
    std::memcpy(data + tail, bytes, static_cast<size_t>(first));
    std::memcpy(data, bytes + first, static_cast<size_t>(n - first));
    count += n;
    return n;
  }
  bool PutByte(uint8_t b) { return Put(&b, 1) == 1; }

  // Copies up to n bytes from the front without taking them.
  int Peek(uint8_t* out, int n) const {
    if (n > count) n = count;
    int first = n < size - head ? n : size - head;
    std::memcpy(out, data + head, static_cast<size_t>(first));
    std::memcpy(out + first, data, static_cast<size_t>(n - first));
    return n;
  }
  // The contiguous run of bytes at the front.
  int FrontRun() const { return count < size - head ? count : size - head; }
  const uint8_t* Front() const { return data + head; }
  // An emptied ring starts again at the front of its storage: the next bytes
  // go out in one run, and only as much of the storage is ever touched as
  // the most it held at once.
  void Drop(int n) {
    if (n > count) n = count;
    head = (head + n) % size;
    count -= n;
    if (count == 0) head = 0;
  }
  int Take(uint8_t* out, int n) {
    n = Peek(out, n);
    Drop(n);
    return n;
  }
  // Position (0-based from the front) of the first byte equal to b, or -1.
  int Find(uint8_t b) const {
    for (int i = 0; i < count; ++i)
      if (data[(head + i) % size] == b) return i;
    return -1;
  }
};
