// DOS helpers realised on Linux: DOS-style name resolution, find-first with
// DOS wildcards, the SHARE query, the sharing retry count and colour
// attributes. Every file the door opens is named through ResolveName.
#pragma once

#include <sys/stat.h>

#include <string>

// DOS return codes of FindFirst.
constexpr int kDosFound = 0;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosNoMoreFiles = 18;

// The Linux path for a name as DOS would resolve it: `\` and `/` both
// separate directories, a drive letter "C:" is dropped, and each part matches
// an existing entry case-insensitively when none matches exactly. Parts that
// match nothing keep the program's spelling (so a new file is created with it).
std::string ResolveName(const std::string& dosName);
// The same, and what the resolution found the path to be (its lstat) when its
// last part is there as spelled; st_mode 0 otherwise (a name found only
// ignoring case, or not there), when the caller has to look for itself.
std::string ResolveName(const std::string& dosName, struct stat* found);

// Name may end in a NUL byte (as DOS wants); attributes are the DOS mask; the
// work buffer receives the DOS transfer area (43 bytes, name at offset 30).
void FindFirst(const std::string& name, int attributes, std::string& workBuffer, int& result);
// -1: file sharing is available (always on Linux).
void ShareInstalled(int& flag);
// Stores the sharing retry count and delay for file locks.
void SetNetworkRetry(int retries, int delay);
int NetworkRetryCount();
int NetworkRetryDelay();
// Puts the retry count and delay back to DOS's start values (3 and 1).
void DosResetForTests();
// foreground + 16 * background; a foreground of 16-31 means blinking.
int ColourAttribute(int foreground, int background);
// -1 when a file matching the name (wildcards allowed) exists, else 0.
int FileExists(const std::string& name);
// The same as yes or no, for callers that want no more.
bool FileIsThere(const std::string& name);
