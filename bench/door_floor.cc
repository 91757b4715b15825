// The least a door can do, started as door_bench starts the door: the line
// from ZEDEZU_COM1=fd:N, one byte sent at once, every byte read sent back,
// the end when the line closes (or at the default action of a signal). Its
// start, its answer to a key and its exit are the floors the door's figures
// are read against: what the machine itself takes to create a process, wake
// one that waits in poll() and see one gone.
//
// Only the C library is used, so the program maps and relocates no more than
// any small program does.
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main() {
  const char* com = getenv("ZEDEZU_COM1");
  if (!com || strncmp(com, "fd:", 3) != 0) return 2;
  const int line = atoi(com + 3);
  if (send(line, "*", 1, MSG_NOSIGNAL) != 1) return 1;
  char buf[256];
  for (;;) {
    pollfd p = {line, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    ssize_t n = recv(line, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return 0;
    if (n > 0 && send(line, buf, static_cast<size_t>(n), MSG_NOSIGNAL) < 0) return 1;
  }
}
