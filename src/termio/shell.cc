#include "termio/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devlib/clock.h"
#include "devlib/console.h"
#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/idle.h"
#include "devlib/serial.h"
#include "devlib/video.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "records/kit_state.h"
#include "termio/notice.h"
#include "termio/output.h"
#include "termio/wait_times.h"

namespace {

constexpr char kScreenFile[] = "QV40.BSV";
constexpr uint8_t kImageSignature = 0xFD;
constexpr int kHeaderBytes = 7;

void PutWord(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

unsigned GetWord(const std::string& in, size_t at) {
  return static_cast<uint8_t>(in[at]) | (static_cast<unsigned>(static_cast<uint8_t>(in[at + 1])) << 8);
}

// Runs the sysop's shell on the local terminal and waits for it to end.
// False when it could not be started.
bool RunShell() {
  const char* env = std::getenv("SHELL");
  std::string shell = env && *env ? env : "/bin/sh";

  // While the shell owns the terminal, its interrupt keys are not ours; the
  // same signals sent by a board still end the door once the shell is left.
  LeaveTerminalKeysToShell(true);

  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The child gets default signals and none of the door's descriptors
    // beyond the terminal (the caller's line above all).
    // What the door ignores or takes for itself (SIGXFSZ too: a full disk
    // is the door's to handle, not the shell's) is the shell's own again.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGTTOU, SIGTTIN, SIGTSTP, SIGXFSZ}) {
      signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, 0);
    execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool started = pid > 0;
  if (started) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  LeaveTerminalKeysToShell(false);

  // A shell with job control may leave its own process group in front;
  // take the terminal back before the console is resumed.
  if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  return started;
}

}  // namespace

bool SaveScreen(std::string* err) {
  const uint8_t* page = VideoSegmentMemory(doorConfig.videoSegment);
  std::string image;
  image.reserve(kHeaderBytes + kScreenBytes);
  image.push_back(static_cast<char>(kImageSignature));
  PutWord(image, doorConfig.videoSegment);
  PutWord(image, 0);
  PutWord(image, kScreenBytes);
  image.append(reinterpret_cast<const char*>(page), kScreenBytes);

  return WriteFileAtomic(kScreenFile, image, err);
}

bool RestoreScreen() {
  std::string image;
  bool ok = ReadWholeFile(kScreenFile, &image, nullptr);
  if (ok && image.size() >= static_cast<size_t>(kHeaderBytes) &&
      static_cast<uint8_t>(image[0]) == kImageSignature) {
    unsigned segment = GetWord(image, 1);
    unsigned offset = GetWord(image, 3);
    unsigned length = GetWord(image, 5);
    // Only a video segment, and never past its end, whatever the header says.
    ok = (segment == kColourSegment || segment == kMonoSegment) &&
         offset + length <= static_cast<unsigned>(kSegmentBytes) &&
         image.size() >= kHeaderBytes + static_cast<size_t>(length);
    if (ok) {
      uint8_t* memory = VideoSegmentBytes(static_cast<uint16_t>(segment), static_cast<int>(offset), static_cast<int>(length));
      std::memcpy(memory + offset, image.data() + kHeaderBytes, length);
    }
  } else {
    ok = false;
  }
  unlink(ResolveName(kScreenFile).c_str());
  return ok;
}

void DosShell(double& deadline) {
  NewLines(2);
  PrintMessage("Sysop has exited to DOS, please wait...", 0, 1, 11);

  // A copy in memory stands in when the file cannot be written or read back.
  const uint8_t* page = VideoSegmentMemory(doorConfig.videoSegment);
  std::vector<uint8_t> kept(page, page + kScreenBytes);
  std::string saveErr;
  bool saved = SaveScreen(&saveErr);

  const bool remote = !LocalMode();
  int result = 0;
  if (remote) ComSuspend(static_cast<int>(callerInfo.commPort), result);
  ConsoleSuspend();
  bool started = RunShell();
  ConsoleResume();
  if (remote) ComResume(static_cast<int>(callerInfo.commPort), result);

  bool restored = saved && RestoreScreen();
  if (!restored) {
    std::copy(kept.begin(), kept.end(), VideoSegmentMemory(doorConfig.videoSegment));
    ShowSysopNotice(saved ? "QV40.BSV could not be read back; the screen is kept in memory."
                          : "QV40.BSV could not be written (" + saveErr + "); the screen is kept in memory.");
  }
  if (!started) ShowSysopNotice("The shell could not be started.");

  NewLines(2);
  PrintMessage("Thank you for waiting!", 0, 1, 11);
  deadline = FullAllowance();
}
