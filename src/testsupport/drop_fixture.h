// A door directory for the drop-file tests: a fresh local session, a scratch
// directory that is the working directory meanwhile, and two caller lines
// (socketpairs named by ZEDEZU_COM1 and ZEDEZU_COM2) for readers that open a
// port.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/door_config.h"
#include "testsupport/session.h"
#include "testsupport/temp_dir.h"

class DropFixture {
 public:
  DropFixture() : session_(/*remote=*/false) {
    callerInfo = CallerInfo{};  // as at start-up: nothing known yet
    for (int port = 0; port < 2; ++port) {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) abort();
      peers_[port] = sv[0];
      lines_[port] = sv[1];
      setenv(("ZEDEZU_COM" + std::to_string(port + 1)).c_str(),
             ("fd:" + std::to_string(sv[1])).c_str(), 1);
    }
  }
  ~DropFixture() {
    ComResetForTests();
    for (int port = 0; port < 2; ++port) {
      close(peers_[port]);
      // The driver closes a line it opened; the others are still ours.
      if (fcntl(lines_[port], F_GETFD) != -1) close(lines_[port]);
      unsetenv(("ZEDEZU_COM" + std::to_string(port + 1)).c_str());
    }
  }
  DropFixture(const DropFixture&) = delete;
  DropFixture& operator=(const DropFixture&) = delete;

  TestSession& session() { return session_; }
  const std::string& dir() const { return dir_.path(); }

  // Writes the drop file and names it on "line 1" of the configuration.
  void UseDropFile(const std::string& name, const std::string& contents) {
    Write(name, contents);
    doorConfig.dropFilePath = dir() + "/" + name;
  }
  void UseDropLines(const std::string& name, const std::vector<std::string>& lines) {
    UseDropFile(name, Joined(lines));
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
  }
  static void Write(const std::string& name, const std::string& contents) { TempDirCwd::Write(name, contents); }
  static std::string Read(const std::string& name) { return TempDirCwd::Read(name); }
  static bool Exists(const std::string& name) { return TempDirCwd::Exists(name); }
  // The lines of a file written with CR LF ends (each end checked).
  static std::vector<std::string> ReadLines(const std::string& name) {
    std::string all = Read(name);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(all.substr(at) + "<no CR LF>");
        break;
      }
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The local screen's first rows run together (a long notice wraps), where
  // the sysop's notices appear.
  std::string LocalText(int rows = 8) {
    std::string out;
    for (int r = 1; r <= rows; ++r) out += session_.ScreenRow(r);
    return out;
  }

  // What the caller on port 1 or 2 has received so far.
  std::string Received(int port) {
    std::string got;
    for (int round = 0; round < 100; ++round) {
      ComServicePump();
      char buf[4096];
      ssize_t n = recv(peers_[port - 1], buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  // The caller on port 1 or 2 goes away.
  void HangUp(int port) { shutdown(peers_[port - 1], SHUT_RDWR); }

  // True when the driver has the port open.
  static bool PortOpen(int port) {
    int sent = 0, pending = 0, result = 0;
    ComTxStatus(port, sent, pending, result);
    return result == kComOk;
  }

 private:
  TempDirCwd dir_;  // made first, removed last
  TestSession session_;
  int peers_[2] = {-1, -1};
  int lines_[2] = {-1, -1};
};
