// File helpers: bounded whole-file reads, atomic replacement and advisory
// locks that several nodes running in one directory share.
//
// Files from outside (drop files, configuration, score files, bulletins) may
// be anything: a FIFO, a device, a link to one, or endless. Every open here
// is non-blocking and refuses what is not a regular file, every read is
// bounded, and a write never replaces anything but a regular file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "devlib/temporary_names.h"

// Room to spare for the door's small text files (configuration, drop files,
// score files): a few hundred bytes each when well formed.
constexpr size_t kSmallFileLimit = 64 * 1024;
// Display files (instructions, ANSI screens).
constexpr size_t kDisplayFileLimit = 1024 * 1024;

// Reads a whole regular file (named through ResolveName) of at most maxBytes.
// A FIFO or device is refused without being waited on, and so is a file
// larger than maxBytes; err says which.
bool ReadWholeFile(const std::string& name, std::string* contents, std::string* err,
                   size_t maxBytes = kSmallFileLimit);

// Opens a file from outside with open(2) flags (O_NONBLOCK, O_NOCTTY and
// O_CLOEXEC added): a FIFO or device is refused before it is opened, and
// once more after (it may have been swapped in). -1 with *problem (the reason
// as a sysop reads it) on failure.
int OpenRegularFile(const std::string& path, int flags, std::string* problem);

// How far a write is flushed. kDurable: to the disk, file and directory, so
// that it survives the machine going down. kForReaders: only as far as every
// process on this machine sees it (the kernel's cache); the replacement is
// still atomic, so no reader ever finds part of a file, but a crash of the
// machine may lose it. For a file that a reader takes at once and that means
// nothing once the machine has gone down (a drop file handed back to the
// board).
enum class Flush { kDurable, kForReaders };

// Replaces a file atomically: writes a temporary file in the same directory,
// flushes it and renames it over the name. A crash never leaves half a file.
// A symbolic link is followed (to its final target) as long as it leads to a
// regular file or to nothing; a target that is not a regular file is never
// replaced.
bool WriteFileAtomic(const std::string& name, const std::string& contents, std::string* err);

// As WriteFileAtomic; when the directory takes no new file (read-only or
// immutable) an existing regular file is rewritten in place instead, and put
// back as it was when that fails part-way.
bool WriteFileAtomicOrInPlace(const std::string& name, const std::string& contents, std::string* err,
                              Flush flush = Flush::kDurable);

// Writes the bytes over the start of an existing regular file, in place
// (the rest of the file stays), flushed as `flush` says; the bytes that were
// there are put back when not all can be written.
bool OverwriteFileStart(const std::string& name, const std::string& bytes, std::string* err,
                        Flush flush = Flush::kDurable);

// What the file a name resolves to is when it is there but is no regular
// file ("a directory", "a FIFO", "a device", "a socket"); "" when it is a
// regular file (through any links) or not there at all.
std::string IrregularKind(const std::string& name);

// Files that others read (a web server running as another user): each
// replacement of the name, as the program names it, gets this mode, whatever
// the umask and whatever mode the file it replaces had. Without one a new
// file gets 0666 less the umask and a replacement keeps the old file's mode.
void SetWrittenMode(const std::string& name, unsigned mode);
void ForgetWrittenModes();

// A replacement made ready but not yet in place: the new contents sit,
// flushed, in a temporary file beside the target, locked while this process
// holds it so that no other node takes it for a crashed one's leftover.
struct PendingFile {
  std::string name;    // as the program names it
  std::string target;  // the file that the rename replaces
  std::string temp;
  int fd = -1;
  bool noNewFile = false;  // the directory took no temporary file
  Flush flush = Flush::kDurable;
};
bool PrepareFile(const std::string& name, const std::string& contents, PendingFile* pending,
                 std::string* err, Flush flush = Flush::kDurable);
// Makes several files prepared with Flush::kForReaders durable together: the
// writes of all of them are started first, so the disk takes them in one go,
// then each is waited for. False (with err) when one cannot be flushed.
bool FlushTogether(std::vector<PendingFile>* files, std::string* err);
// Renames the temporary file over the target and, for a durable write, makes
// the rename durable.
bool CommitFile(PendingFile* pending, std::string* err);
// Only the rename: for a set of files whose directories are flushed once,
// after the last of them (SyncDirectory).
bool RenameIntoPlace(PendingFile* pending, std::string* err);
// Removes the temporary file.
void AbandonFile(PendingFile* pending);
// Closes the temporary file but leaves it where it is (for a redo record to
// finish with).
void LetGoOfFile(PendingFile* pending);
// The file a write of `name` replaces (links followed); false with err when
// that is not a regular file or the links go round.
bool WriteTarget(const std::string& name, std::string* target, std::string* err);
// The same, with what the target is (its lstat: a regular file), or st_mode 0
// for a file not there yet.
bool WriteTarget(const std::string& name, std::string* target, struct stat* found, std::string* err);
// stat(2) of what a name resolves to (links followed), with the resolved
// path; false, with errno, when there is nothing.
bool StatName(const std::string& name, std::string* path, struct stat* st);
// Removes temporary files in `dir` (of `base` only, unless empty) that no
// live process holds: the leftovers of a write that was killed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base = "");

// The directory part of a path ("." when none) and the last part.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
// Makes the renames and removals in a directory durable.
void SyncDirectory(const std::string& dir);

// An exclusive advisory lock on a lock file beside the data (flock). Tries
// `tries` times, `delayMs` of real time apart, sleeping in the idle wait in
// between (the caller's line is served meanwhile); false (with err) when
// another node still holds it, or at once when the lock file cannot be had
// at all (Contended() tells the two apart).
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Acquire(const std::string& lockName, int tries, int delayMs, std::string* err);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // After a failed Acquire: true when another holder was the reason.
  bool Contended() const { return contended_; }

 private:
  int fd_ = -1;
  bool contended_ = false;
};
