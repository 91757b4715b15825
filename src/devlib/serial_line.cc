// Terminal programming goes through the termios2 ioctls (any rate, exactly),
// so this file uses the kernel's terminal structures rather than <termios.h>.
#include "devlib/serial_line.h"

#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "devlib/idle.h"
#include "devlib/key_path.h"

// Turns a line address into a pair of non-blocking descriptors and puts back at close the settings
// it found on them. LineOpen connects, adopts or opens the line and records flags, terminal
// settings and modem lines in a SerialLine; the other calls work from that record, so they come
// after it. A ctlFd of 0 or more marks a terminal, and without one the programming calls return at
// once. The probing functions look at the same addresses without opening the line. The assertion
// here keeps the kernel's termios2 within the plain byte buffer that the header declares for it.
static_assert(sizeof(struct termios2) <= sizeof(SerialLine{}.savedTermios));

namespace {

// A descriptor that fstat refuses, such as a closed one, counts as no socket.
bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Succeeds only on a terminal, so it also serves as the test for one: sockets, pipes and plain
// files fail the ioctl.
bool GetTermios(int fd, struct termios2* t) { return ioctl(fd, TCGETS2, t) == 0; }

// The descriptor's flags, and whether it can be used in the given direction.
bool Usable(int fd, bool forRead, bool forWrite, int* flags) {
  int f = fcntl(fd, F_GETFL);
  if (f < 0) return false;
  // The access mode is a value and not a set of bits: O_RDONLY is 0, so it has to be masked out
  // and compared. O_RDWR passes both tests below.
  int mode = f & O_ACCMODE;
  if (forRead && mode == O_WRONLY) return false;
  if (forWrite && mode == O_RDONLY) return false;
  *flags = f;
  return true;
}

// Leaves the line untouched when fd is no terminal, which lets LineOpen try the read side first
// and then the write side. ctlFd, termiosSaved, modemLines and errorCounters are set here and
// decide later which ioctls are tried at all.
void SaveTerminal(SerialLine* line, int fd) {
  struct termios2 t;
  if (!GetTermios(fd, &t)) return;
  line->ctlFd = fd;
  std::memcpy(line->savedTermios, &t, sizeof t);
  line->termiosSaved = true;
  int bits = 0;
  // A terminal may have settings but no modem lines. modemLines then stays false, and
  // LineSetModem, LineModemStatus and the restoring of savedModem are skipped.
  if (ioctl(fd, TIOCMGET, &bits) == 0) {
    line->modemLines = true;
    line->savedModem = bits;
  }
  // A pty is a terminal without counters: asked once here, not at every pump.
  struct serial_icounter_struct ic;
  line->errorCounters = ioctl(fd, TIOCGICOUNT, &ic) == 0;
}

// Identity of what a descriptor or path refers to: the device for terminals,
// the inode otherwise.
bool SameObject(const struct stat& a, const struct stat& b) {
  // Two device nodes with different inodes can name one terminal, so character devices are
  // compared by device number. For the rest an inode number is unique only within its file system,
  // hence the pair with st_dev.
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsConsoleObject(const struct stat& st) {
  struct stat other;
  // Only descriptors 0 and 1 are compared; standard error does not make a line the console.
  for (int fd = 0; fd <= 1; ++fd)
    if (fstat(fd, &other) == 0 && SameObject(st, other)) return true;
  // The controlling terminal is a character device: a socket, pipe or file
  // can be the console only as standard input or output.
  if (!S_ISCHR(st.st_mode)) return false;
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  bool same = false;
  if (tty >= 0) {
    same = fstat(tty, &other) == 0 && SameObject(st, other);
    close(tty);
  }
  return same;
}

// ---- The caller's line and connected lines ----

LineAddress callerLine;

// The name lookup and the connection together are given up after this.
constexpr int kConnectSeconds = 5;

using Steady = std::chrono::steady_clock;

// Callers may pass a null why when they do not want the reason.
void SetWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// Real milliseconds left until the deadline (0 once it has passed).
int MillisecondsLeft(Steady::time_point deadline) {
  // The cast drops fractions, so with 0.9 ms left this gives 0 and the deadline counts as passed.
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A blocking connect that gives up at the deadline; the descriptor or -1.
int ConnectWithin(int family, const struct sockaddr* address, socklen_t length, Steady::time_point deadline) {
  // A time of 0 must not reach SO_SNDTIMEO below, where a zero timeval means no limit at all.
  const int ms = MillisecondsLeft(deadline);
  if (ms <= 0) {
    errno = ETIMEDOUT;
    return -1;
  }
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Linux applies the send timeout to connect as well. With 4250 ms left this is 4 seconds and
  // 250000 microseconds.
  struct timeval limit = {ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // A signal (the board hanging up meanwhile) ends the attempt too.
  if (connect(fd, address, length) != 0) {
    // errno is kept across close, which may overwrite it. A TCP connect that runs into the send
    // timeout reports EINPROGRESS, which would read oddly in the message to the user, so it
    // becomes ETIMEDOUT.
    int e = errno;
    close(fd);
    errno = e == EINPROGRESS ? ETIMEDOUT : e;
    return -1;
  }
  // The limit was meant for connect alone; left in place it would go on applying to blocking sends
  // on this socket.
  struct timeval none = {0, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  return fd;
}

int ConnectUnix(const std::string& path, std::string* why) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, so its length must stay below the size of
  // sun_path: with 108 bytes there, 107 characters are the longest that fit. The copy below takes
  // size() + 1 bytes for that reason.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    SetWhy(why, "the socket path " + path + " is empty or too long");
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ConnectWithin(AF_UNIX, reinterpret_cast<struct sockaddr*>(&address), sizeof address,
                         Steady::now() + std::chrono::seconds(kConnectSeconds));
  if (fd < 0) SetWhy(why, "could not connect to " + path + ": " + std::strerror(errno));
  return fd;
}

// One name lookup, run by the C library on a thread of its own
// (getaddrinfo_a) so that the door can stop waiting for it. It lives on the
// heap: a lookup given up on that can no longer be cancelled goes on writing
// into it, so it is then left behind rather than freed.
struct Lookup {
  // Own copies of the strings: the request points into them, and the lookup thread may still read
  // them after LookUpWithin has returned and the caller's strings are gone.
  std::string host, service;
  struct addrinfo hints = {};
  struct gaicb request = {};
};

// Runs on a thread of the C library and only ends the nap early. It must not touch the Lookup: the
// waiting loop may already have seen the result and deleted it.
void LookupFinished(union sigval) { IdleWake(); }

// Why LookUpWithin stopped waiting, when it did.
enum class GaveUp { kNo, kDeadline, kHangUp };

// Looks up host and service, sleeping in the idle wait until the lookup
// finishes, the deadline passes or a hang-up signal arrives: 0 with *found,
// else getaddrinfo's error (*gaveUp tells when it was not waited for).
int LookUpWithin(const std::string& host, const std::string& service, Steady::time_point deadline,
                 struct addrinfo** found, GaveUp* gaveUp) {
  *gaveUp = GaveUp::kNo;
  // Done before the request is queued, since the notification can come as soon as getaddrinfo_a
  // has it.
  IdleWakeable();
  Lookup* l = new Lookup;
  l->host = host;
  l->service = service;
  l->hints.ai_socktype = SOCK_STREAM;
  // The service must be a port number; a name such as "telnet" is refused without being looked up.
  l->hints.ai_flags = AI_NUMERICSERV;
  // The pointers are taken from the members once these have their final values; assigning to host
  // or service afterwards could move the text away from under the request.
  l->request.ar_name = l->host.c_str();
  l->request.ar_service = l->service.c_str();
  l->request.ar_request = &l->hints;
  struct gaicb* list[1] = {&l->request};
  struct sigevent done = {};
  done.sigev_notify = SIGEV_THREAD;
  done.sigev_notify_function = LookupFinished;
  int rc = getaddrinfo_a(GAI_NOWAIT, list, 1, &done);
  // A request that could not be queued keeps the error from getaddrinfo_a, skips the loop and is
  // freed below. Otherwise gai_error gives EAI_INPROGRESS until the lookup is finished.
  if (rc == 0) rc = gai_error(&l->request);
  // The state is asked again after each nap, so a nap that ends early for some other reason merely
  // costs another turn with a shorter remaining time.
  for (; rc == EAI_INPROGRESS; rc = gai_error(&l->request)) {
    const int ms = MillisecondsLeft(deadline);
    if (HangupSignalled() || ms <= 0) {
      *gaveUp = HangupSignalled() ? GaveUp::kHangUp : GaveUp::kDeadline;
      // Three outcomes: cancelled, so nothing will write to the request any more; all done, as the
      // lookup finished just before, and its address list has to be freed here because no caller
      // gets it; or not cancellable, in which case the Lookup is left allocated for the thread
      // still using it.
      const int cancelled = gai_cancel(&l->request);
      if (cancelled == EAI_ALLDONE && gai_error(&l->request) == 0) freeaddrinfo(l->request.ar_result);
      if (cancelled == EAI_CANCELED || cancelled == EAI_ALLDONE) delete l;
      // Any nonzero code would do: LookupFailure goes by gaveUp first and does not show this one.
      return EAI_AGAIN;
    }
    IdleNap(ms);
  }
  // The address list is an allocation of its own and outlives the Lookup. It passes to the caller,
  // who frees it with freeaddrinfo.
  if (rc == 0) *found = l->request.ar_result;
  delete l;
  return rc;
}

// gaveUp is looked at before rc, because the code returned after giving up would be worded as a
// failure of the name service even when a hang-up ended the wait.
std::string LookupFailure(int rc, GaveUp gaveUp) {
  switch (gaveUp) {
    case GaveUp::kDeadline:
      return "no answer from the name server within " + std::to_string(kConnectSeconds) + " seconds";
    case GaveUp::kHangUp:
      return "given up on a hang-up signal";
    case GaveUp::kNo:
      break;
  }
  return gai_strerror(rc);
}

// "HOST:PORT", the host perhaps in brackets ([::1]:2323). The lookup and the
// connection share one deadline; a hang-up signal ends either.
int ConnectTcp(const std::string& target, std::string* why) {
  const Steady::time_point deadline = Steady::now() + std::chrono::seconds(kConnectSeconds);
  // The last colon separates the port, so the colons of an IPv6 address stay in the host:
  // "[::1]:2323" gives "[::1]" and "2323", and the brackets are then taken off to leave "::1".
  size_t colon = target.rfind(':');
  std::string host = colon == std::string::npos ? "" : target.substr(0, colon);
  std::string service = colon == std::string::npos ? target : target.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  struct addrinfo* found = nullptr;
  GaveUp gaveUp = GaveUp::kNo;
  int rc = LookUpWithin(host, service, deadline, &found, &gaveUp);
  if (rc != 0) {
    SetWhy(why, "could not connect to " + target + ": " + LookupFailure(rc, gaveUp));
    return -1;
  }
  // EINTR is the reason reported when a hang-up is signalled before the first address is tried, as
  // the loop body then never sets one.
  int fd = -1, error = EINTR;
  // The addresses are tried in the resolver's order until one connects. They share what is left of
  // the five seconds: if the first uses it up, the next fails at once with ETIMEDOUT. The error
  // shown is that of the last attempt.
  for (struct addrinfo* a = found; a && fd < 0 && !HangupSignalled(); a = a->ai_next) {
    fd = ConnectWithin(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
    if (fd < 0) error = errno;
  }
  freeaddrinfo(found);
  if (fd < 0) SetWhy(why, "could not connect to " + target + ": " + std::strerror(error));
  return fd;
}

// A connected line (tcp:... or unix:...): the descriptor or -1.
int ConnectLine(const LineAddress& address, std::string* why) {
  return address.kind == LineKind::kTcp ? ConnectTcp(address.target, why)
                                        : ConnectUnix(address.target, why);
}

std::string KindOf(const struct stat& st) {
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISREG(st.st_mode)) return "a plain file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISBLK(st.st_mode)) return "a block device";
  return "not a line";
}

// A caller's line is a terminal or another character device, a socket, a
// pipe or a FIFO: what the door reads as keys and writes a session to. A
// plain file (a system file named by mistake would take the session), a
// folder or a disk is none. "" when st is a line, else why not.
std::string NoLineBecause(const std::string& name, const struct stat& st) {
  if (S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode)) return "";
  return name + " is " + KindOf(st) + ", not a caller's line (a terminal, a character device, a socket, a pipe or a FIFO)";
}

// Why an address names no line a port can open; "" when it may name one.
std::string UnusableBecause(const LineAddress& address) {
  switch (address.kind) {
    case LineKind::kNone:
      return "no line (no ZEDEZU_COM<n> and no device for the port's address)";
    case LineKind::kEmpty:
      return "the setting is empty: it names no line (leave the variable out for the port's own device)";
    case LineKind::kBadDescriptors:
      return "\"" + address.target + "\" is neither fd:N, fd:R,W, stdio nor a path";
    case LineKind::kBadConnection:
      return address.written.starts_with("unix:") ? "\"" + address.written + "\" names no socket path"
                                                  : "\"" + address.written + "\" names no host and port 1-65535";
    default:
      return "";
  }
}

}  // namespace

// Kept for the whole process and consulted at each later LineSetting and LineSpecFor; lines that
// are already open are not affected.
void LineSetCallerLine(const LineAddress& line) { callerLine = line; }

LineAddress LineSetting(int port) {
  const char* value = std::getenv(("ZEDEZU_COM" + std::to_string(port)).c_str());
  return WithCallerLine(value ? ParseLineSetting(value) : LineAddress{}, callerLine);
}

LineAddress LineSpecFor(int port, int baseAddress) {
  LineAddress setting = LineSetting(port);
  if (!setting.empty() || setting.kind == LineKind::kEmpty) return setting;
  std::string device;
  switch (baseAddress) {
    case 0x3F8: device = "/dev/ttyS0"; break;
    case 0x2F8: device = "/dev/ttyS1"; break;
    case 0x3E8: device = "/dev/ttyS2"; break;
    case 0x2E8: device = "/dev/ttyS3"; break;
    default: return LineAddress{};
  }
  return WithCallerLine(ParseLineAddress(device), callerLine);
}

bool LineOpen(const LineAddress& address, SerialLine* line, std::string* why) {
  *line = SerialLine{};
  if (!LineAddressUsable(address)) {
    SetWhy(why, UnusableBecause(address));
    return false;
  }
  if (address.IsConnection()) {
    int connected = ConnectLine(address, why);
    if (connected < 0) return false;
    line->readFd = line->writeFd = connected;
    line->ownsFds = true;
    line->savedReadFlags = line->savedWriteFlags = fcntl(connected, F_GETFL);
    fcntl(connected, F_SETFL, line->savedReadFlags | O_NONBLOCK);
  } else if (address.kind == LineKind::kDescriptors) {
    const int r = address.readFd, w = address.writeFd;
    int rf = 0, wf = 0;
    if (!Usable(r, true, r == w, &rf) || !Usable(w, r == w, true, &wf)) return false;
    for (int fd : {r, w}) {
      struct stat st;
      const std::string no = fstat(fd, &st) == 0 ? NoLineBecause("descriptor " + std::to_string(fd), st) : "";
      if (!no.empty()) {
        SetWhy(why, no);
        return false;
      }
    }
    line->readFd = r;
    line->writeFd = w;
    line->savedReadFlags = rf;
    line->savedWriteFlags = wf;
    fcntl(r, F_SETFL, rf | O_NONBLOCK);
    if (w != r) fcntl(w, F_SETFL, wf | O_NONBLOCK);
  } else {
    // Looked at before it is opened for writing, and the object opened
    // looked at again (the name may have been changed meanwhile).
    struct stat st;
    std::string no = stat(address.target.c_str(), &st) == 0 ? NoLineBecause(address.target, st) : "";
    if (!no.empty()) {
      SetWhy(why, no);
      return false;
    }
    int fd = open(address.target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    no = fstat(fd, &st) == 0 ? NoLineBecause(address.target, st) : "";
    if (!no.empty()) {
      close(fd);
      SetWhy(why, no);
      return false;
    }
    line->readFd = line->writeFd = fd;
    line->ownsFds = true;
    line->savedReadFlags = line->savedWriteFlags = fcntl(fd, F_GETFL);
  }
  line->telnet = address.telnet;
  line->writeIsSocket = IsSocket(line->writeFd);
  SaveTerminal(line, line->readFd);
  if (line->ctlFd < 0 && line->writeFd != line->readFd) SaveTerminal(line, line->writeFd);
  line->open = true;
  return true;
}

// Starts from the present settings and changes only what raw serial traffic needs. Callers pass 5
// to 8 data bits and the rate in bits per second, not the rate word of kRates: for 38400 that is
// 38400 and not -384.
void LineProgram(SerialLine* line, int bitsPerSecond, int parity, int stopBits, int dataBits,
                 bool ctsFlow, bool raiseModem) {
  if (line->ctlFd < 0) return;
  struct termios2 t;
  if (!GetTermios(line->ctlFd, &t)) return;
  // With these off, bytes arrive unchanged: carriage returns are not translated, and 0x11 and 0x13
  // reach the reader instead of stopping the kernel's output. Clearing ISIG below does the same
  // for control characters such as 0x03, which would otherwise raise a signal.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The size, parity, stop bit and rate fields are cleared first because the new values are
  // combined with OR; remains of an old setting would mix with them.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | CIBAUD |
                                      CRTSCTS);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // 5 to 8 data bits index the table as 0 to 3, so 8 gives CS8; the mask keeps any other number
  // within its four entries.
  t.c_cflag |= CREAD | kSizes[(dataBits - 5) & 3];
  // 1 is odd, 2 even, 3 mark and 4 space parity; CMSPAR turns odd into mark and even into space.
  // Other values mean no parity.
  switch (parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (stopBits == 2) t.c_cflag |= CSTOPB;
  if (ctsFlow) t.c_cflag |= CRTSCTS;
  // BOTHER makes the kernel take the rate from c_ospeed and c_ispeed as a plain number instead of
  // one of the fixed B constants; the shifted copy says the same for the input rate.
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = t.c_ospeed = static_cast<speed_t>(bitsPerSecond);
  // With a minimum of one byte, a non-blocking read on a quiet line fails with EAGAIN. A minimum
  // of 0 would let it return 0, which looks like the end of the line.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ioctl(line->ctlFd, TCSETS2, &t);
  if (raiseModem && line->modemLines) {
    int bits = TIOCM_DTR | TIOCM_RTS;
    // TIOCMBIS raises only the lines named in bits and leaves the others as they are.
    ioctl(line->ctlFd, TIOCMBIS, &bits);
  }
}

// Reads the settings, changes one flag and writes them back, so rate and framing from LineProgram
// stay.
void LineSetCtsFlow(SerialLine* line, bool on) {
  if (line->ctlFd < 0) return;
  struct termios2 t;
  if (!GetTermios(line->ctlFd, &t)) return;
  if (on)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  ioctl(line->ctlFd, TCSETS2, &t);
}

void LineRestore(SerialLine* line) {
  if (!line->open) return;
  if (line->termiosSaved) ioctl(line->ctlFd, TCSETS2, line->savedTermios);
  if (line->modemLines) ioctl(line->ctlFd, TIOCMSET, &line->savedModem);
  // Flags belong to the open file, which an inherited descriptor may share with other processes,
  // so O_NONBLOCK has to be taken off again for them. A descriptor opened here is about to be
  // closed and needs none of this.
  if (!line->ownsFds) {
    if (line->savedReadFlags >= 0) fcntl(line->readFd, F_SETFL, line->savedReadFlags);
    if (line->writeFd != line->readFd && line->savedWriteFlags >= 0)
      fcntl(line->writeFd, F_SETFL, line->savedWriteFlags);
  }
}

// Restoring comes first, as its ioctls need the descriptors still open. The reset at the end
// clears open, so a second call returns at once.
void LineClose(SerialLine* line, bool closeInherited) {
  if (!line->open) return;
  LineRestore(line);
  if (line->ownsFds || closeInherited) {
    // Never the process's standard descriptors.
    if (line->readFd > 2) close(line->readFd);
    if (line->writeFd != line->readFd && line->writeFd > 2) close(line->writeFd);
  }
  *line = SerialLine{};
}

// Translates the kernel's TIOCM bits to the 8250 layout: carrier and CTS raised give 0x80 | 0x10 =
// 0x90. *status is written only on success.
bool LineModemStatus(const SerialLine& line, int* status) {
  if (!line.modemLines) return false;
  int bits = 0;
  if (ioctl(line.ctlFd, TIOCMGET, &bits) != 0) return false;
  int s = 0;
  if (bits & TIOCM_CAR) s |= 0x80;
  if (bits & TIOCM_RNG) s |= 0x40;
  if (bits & TIOCM_DSR) s |= 0x20;
  if (bits & TIOCM_CTS) s |= 0x10;
  *status = s;
  return true;
}

void LineSetModem(SerialLine* line, int lines, bool on) {
  if (!line->modemLines) return;
  int bits = 0;
  if (lines & kLineDtr) bits |= TIOCM_DTR;
  if (lines & kLineRts) bits |= TIOCM_RTS;
  // Lines not named in the argument keep their state, so DTR can be dropped without touching RTS.
  ioctl(line->ctlFd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

bool LineErrorCounts(const SerialLine& line, long counts[4]) {
  if (!line.errorCounters) return false;
  struct serial_icounter_struct ic;
  std::memset(&ic, 0, sizeof ic);
  if (ioctl(line.ctlFd, TIOCGICOUNT, &ic) != 0) return false;
  // The order is break, framing, parity, overrun. The last adds bytes lost in the chip to those
  // lost in the kernel's buffer; the totals are the device's own and do not start at 0 when the
  // line is opened.
  counts[0] = ic.brk;
  counts[1] = ic.frame;
  counts[2] = ic.parity;
  counts[3] = static_cast<long>(ic.overrun) + ic.buf_overrun;
  return true;
}

int LineOutputQueued(const SerialLine& line) {
  int n = 0;
  if (line.writeFd < 0 || ioctl(line.writeFd, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

// Hands on the result of read as it is: 0 at the end of the input, and -1 with EAGAIN when the
// line has nothing at the moment.
KEY_PATH ssize_t LineRead(const SerialLine& line, void* buf, size_t n) {
  return read(line.readFd, buf, n);
}

KEY_PATH ssize_t LineWrite(const SerialLine& line, const void* buf, size_t n) {
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE.
  // send works on sockets only, hence the kind noted at open. Either call may take fewer than n
  // bytes.
  if (line.writeIsSocket) return send(line.writeFd, buf, n, MSG_NOSIGNAL | MSG_DONTWAIT);
  return write(line.writeFd, buf, n);
}

namespace {

bool ProbeDescriptor(int fd, bool forRead, bool forWrite, std::string* what) {
  std::string name = "descriptor " + std::to_string(fd);
  int flags = 0;
  if (!LineDescriptorOpen(fd)) {
    *what = name + " is not open";
    return false;
  }
  if (!Usable(fd, forRead, forWrite, &flags)) {
    *what = name + " is not open for " + (forRead ? "reading" : "writing");
    return false;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && !NoLineBecause(name, st).empty()) {
    *what = NoLineBecause(name, st);
    return false;
  }
  if (isatty(fd)) {
    *what = name + " (a terminal)";
  } else {
    *what = name + (known ? " (" + KindOf(st) + ")" : "");
  }
  return true;
}

// A line the door connects to when it opens the port: not connected to by
// the check, only named (and a Unix socket's path looked at).
bool ProbeConnection(const LineAddress& address, std::string* what) {
  // A TCP target passes unchecked: whether its host answers shows only in LineOpen.
  if (address.kind == LineKind::kTcp) {
    *what = "a connection to " + address.target + ", made when the door starts";
    return true;
  }
  const std::string& path = address.target;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *what = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISSOCK(st.st_mode)) {
    *what = path + " is " + KindOf(st) + ", not a socket";
    return false;
  }
  *what = "a connection to the socket " + path + ", made when the door starts";
  return true;
}

bool ProbeSetting(const LineAddress& address, std::string* what) {
  if (address.IsConnection()) return ProbeConnection(address, what);
  const std::string& setting = address.target;
  if (!LineAddressUsable(address)) {
    *what = UnusableBecause(address);
    return false;
  }
  switch (address.kind) {
    case LineKind::kDescriptors: {
      const int r = address.readFd, w = address.writeFd;
      if (r == w) return ProbeDescriptor(r, true, true, what);
      std::string readWhat, writeWhat;
      bool ok = ProbeDescriptor(r, true, false, &readWhat) && ProbeDescriptor(w, false, true, &writeWhat);
      *what = writeWhat.empty() ? readWhat : "read from " + readWhat + ", written to " + writeWhat;
      return ok;
    }
    default:
      break;
  }
  struct stat st;
  if (stat(setting.c_str(), &st) != 0) {
    *what = setting + ": " + std::strerror(errno);
    return false;
  }
  if (!NoLineBecause(setting, st).empty()) {
    *what = NoLineBecause(setting, st);
    return false;
  }
  if (access(setting.c_str(), R_OK | W_OK) != 0) {
    *what = setting + " cannot be opened for reading and writing: " + std::strerror(errno);
    return false;
  }
  *what = setting + " (" + KindOf(st) + ")";
  return true;
}

// What the line's own descriptors or path refer to passes the test.
template <typename Test>
bool LineObjectIs(const LineAddress& address, Test test) {
  // For a pair of descriptors one match is enough. Connections have nothing to look at before they
  // are made and give false, as does whatever fstat or stat cannot find.
  struct stat st;
  if (address.kind == LineKind::kDescriptors) {
    return (fstat(address.readFd, &st) == 0 && test(st)) ||
           (fstat(address.writeFd, &st) == 0 && test(st));
  }
  return address.kind == LineKind::kDevice && stat(address.target.c_str(), &st) == 0 && test(st);
}

}  // namespace

// The telnet note is added to a refusal as well and does not change the verdict.
bool LineProbe(const LineAddress& address, std::string* what) {
  bool ok = ProbeSetting(address, what);
  if (address.telnet == kLineTelnetFull) *what += ", speaking telnet";
  if (address.telnet == kLineTelnetPassive) *what += ", telnet commands removed";
  return ok;
}

bool LineSettingIsConsole(const LineAddress& address) {
  // Descriptors 0 and 1 are recognised by number, whatever they refer to. The object test after it
  // finds the same terminal or socket under another number or path.
  if (address.kind == LineKind::kDescriptors && (address.readFd <= 1 || address.writeFd <= 1)) return true;
  return LineObjectIs(address, IsConsoleObject);
}

// A closed fd matches nothing.
bool LineSettingIsObjectOf(const LineAddress& address, int fd) {
  struct stat target;
  if (fstat(fd, &target) != 0) return false;
  return LineObjectIs(address, [&](const struct stat& st) { return SameObject(st, target); });
}

// The range test comes first, as -1 stands for no descriptor in SerialLine; F_GETFD then fails on
// a number that is not open.
bool LineDescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) >= 0; }

bool LineDescriptorIsSocket(int fd) { return fd >= 0 && IsSocket(fd); }
