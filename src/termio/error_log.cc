#include "termio/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devlib/clock.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/caller_info.h"

namespace {

constexpr const char* kErrorLog = "ERROR.LOG";

}  // namespace

std::string BuildErrorLogHeader(const std::string& date, const std::string& time,
                                const std::string& userName) {
  return "******* " + date + " " + time + " " + userName;
}

std::string ErrorLogHeaderNow() {
  return BuildErrorLogHeader(TheClock().DateText(), TheClock().TimeText(), callerInfo.userName);
}

void AppendErrorLog(const std::string& header, const std::string& what, std::vector<std::string>* problems) {
  // A record is two lines whatever it quotes: a CR LF in a notice (a
  // packet's or a file's bytes) would forge a record of its own, an ESC
  // would act on the terminal the log is read on.
  const std::string errorLine = "       ERROR-" + ShownCp437Text(what);
  const std::string record = ShownCp437Text(header) + kCrLf + errorLine + kCrLf;
  std::string problem;
  const int fd = OpenRegularFile(ResolveName(kErrorLog), O_WRONLY | O_CREAT | O_APPEND, &problem);
  std::FILE* log = fd >= 0 ? fdopen(fd, "ab") : nullptr;
  if (fd >= 0 && log == nullptr) {
    problem = std::strerror(errno);
    close(fd);
  }
  if (log == nullptr) {
    problems->push_back(std::string("Cannot open ") + kErrorLog + ": " + problem);
    problems->push_back("Could not write ERROR.LOG: " + Trim(errorLine));
    return;
  }
  // A record that does not fit (full disk, file-size limit) is taken back
  // whole, so the log keeps only whole records.
  struct stat st;
  const off_t before = fstat(fileno(log), &st) == 0 ? st.st_size : -1;
  bool written = std::fwrite(record.data(), 1, record.size(), log) == record.size();
  if (std::fflush(log) != 0) written = false;
  const int error = errno;
  if (!written && before >= 0 && ftruncate(fileno(log), before) != 0)
    problems->push_back("ERROR.LOG keeps the part of the record that did fit");
  std::fclose(log);
  if (!written)
    problems->push_back("Could not write ERROR.LOG (" + std::string(std::strerror(error)) + "): " + Trim(errorLine));
}
