// A whole door run after start-up (title, menus, instructions, games with
// their peg entry, the scoreboard, the closing) for a caller who has typed
// everything ahead, in a fresh scratch door directory. The hidden code is
// always Blue, Cyan, Green, Orange, so a game can be won. When the bytes run
// out, the keyboard limit ends the session as on a silent line. A thread
// keeps reading what the door sends, as a caller's terminal does. The score
// files the run leaves load again without a complaint.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "door/start_door.h"
#include "game/game_shell.h"
#include "game/hidden_code.h"
#include "game/score_files.h"
#include "fuzz_support.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

// Reads the caller's end of the line while a run lasts. One thread serves the
// whole fuzzing process (a thread per input would look like a leak to the
// leak check after every input); it is told the line of each run through a
// pipe and acknowledges when it lets go of it.
class Drain {
 public:
  static Drain& Instance() {
    static Drain* drain = new Drain;  // lives until exit
    return *drain;
  }
  // Starts reading fd; -1 stops, and returns once the thread no longer reads.
  void Serve(int fd) {
    Whole(write, control_[1], &fd, sizeof fd);
    int ack = 0;
    Whole(read, ack_[0], &ack, sizeof ack);
  }

 private:
  Drain() {
    if (pipe(control_) != 0 || pipe(ack_) != 0) abort();
    std::thread([this] { Run(); }).detach();
  }
  void Run() {
    int fd = -1;
    char buf[4096];
    for (;;) {
      struct pollfd p[2] = {{control_[0], POLLIN, 0}, {fd, POLLIN, 0}};
      if (poll(p, fd < 0 ? 1 : 2, -1) <= 0) continue;
      if (p[0].revents) {
        Whole(read, control_[0], &fd, sizeof fd);
        int ack = 1;
        Whole(write, ack_[1], &ack, sizeof ack);
        continue;
      }
      if (read(fd, buf, sizeof buf) == 0) fd = -1;  // the line is gone
    }
  }
  // One transfer of a small value over a pipe, again when a signal cut it
  // short (libFuzzer's timer signal arrives every few seconds).
  template <typename Io, typename Buffer>
  static void Whole(Io io, int fd, Buffer buffer, size_t n) {
    ssize_t done;
    do {
      done = io(fd, buffer, n);
    } while (done < 0 && errno == EINTR);
    if (done != static_cast<ssize_t>(n)) abort();
  }
  int control_[2] = {-1, -1};
  int ack_[2] = {-1, -1};
};

// The session must be remote and made after EnterScratchDirectory and
// EmptyScratchDirectory. `start` runs first (the end of the start-up a run
// needs), then the menus.
inline void RunDoorForCaller(TestSession& session, const std::string& bytes,
                             const std::function<void()>& start = nullptr) {
  GameShellResetForTests();
  TempDirCwd::Write("ZEDEZU.CFG", "DOOR.SYS\r\nTEST BOARD\r\nSYS\r\nOP\r\n3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
  TempDirCwd::Write("ZEDEZU.INS", "@X0EHow to play the game of codes\r\n@MORE@\r\nThe pegs@WAIT@\r\n");
  TextReader config;  // the configuration file as the start leaves it, after line 4
  config.OpenText("3\r\nBULL.TXT\r\nBULLC.TXT\r\n");
  const std::vector<int> code = {1, 3, 2, 6};
  SetColourSourceForTests([code, n = size_t{0}]() mutable { return code[n++ % 4]; });
  Drain::Instance().Serve(session.CallerFd());
  session.CallerSends(bytes);
  RunUntilDoorEnds([&] {
    if (start) start();
    GameShellAfterStartDoor(config);
  });
  Drain::Instance().Serve(-1);
  RunUntilDoorEnds([] {
    ScoreRecords records;
    LoadScoreFiles(&records);
  });
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    Require(entry.path().extension() != ".BAD", "the door wrote a score file that does not load: " +
                                                     entry.path().string());
  }
  GameShellResetForTests();
}
