/*
 * Queues a file for a mailer by putting it in the outbound and naming it in the destination's flow
 * file. FlowBase turns the address into the path that the flow file and busy flag share, and
 * HandOverFile works from it: make folders, take the flag, write the file, add the flow line,
 * release the flag. The flag is the lock between processes, so the flow file is read and changed
 * only while it is held.
 */
#include "league/league_bso.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"

namespace {

// Pads with zeros to at least the given digits: 153 in four digits is "0099".
std::string Hex(int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, value);
  return buf;
}

// Makes one level only, so the parent must exist. A folder that is already there counts as
// success, also when another process made it a moment ago.
bool MakeDirectory(const std::string& dir, std::string* err) {
  if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) return true;
  *err = "cannot make " + dir + ": " + std::strerror(errno);
  return false;
}

// realpath resolves only what exists, so the file must be written before its path is asked for;
// otherwise the path comes back as given.
std::string AbsolutePath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

// The flow file's lines already name the path.
bool FlowNames(const std::string& flow, const std::string& path) {
  std::string text, ignored;
  // A flow file that cannot be read, such as one not made yet, counts as not naming the path.
  if (!ReadWholeFile(flow, &text, &ignored, kDisplayFileLimit)) return false;
  TextReader reader;
  reader.OpenText(text);
  std::string line;
  while (reader.ReadLine(&line)) {
    std::string l = Trim(line);
    // One leading mark is dropped before comparing, so "^/out/p1" and "/out/p1" both name /out/p1.
    if (!l.empty() && (l[0] == '^' || l[0] == '#' || l[0] == '~' || l[0] == '!')) l = l.substr(1);
    if (l == path) return true;
  }
  return false;
}

// Adds a line at the end of the flow file, as mailers and tossers do; a last
// line without its line end gets one first.
bool AppendFlowLine(const std::string& flow, const std::string& line, std::string* err) {
  // Read access is needed for the look at the last byte below; O_APPEND puts the write at the end
  // whatever the file's size is by then.
  int fd = open(flow.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    *err = "cannot open " + flow + ": " + std::strerror(errno);
    return false;
  }
  std::string out = line;
  struct stat st;
  // Starts as a line end so that an empty file, or one whose last byte cannot be read, gets no
  // blank line in front.
  char last = '\n';
  if (fstat(fd, &st) == 0 && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
    out = "\n" + out;
  // One write carries the whole line, and a short write counts as failure.
  bool ok = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size()) && fsync(fd) == 0;
  if (!ok) *err = "cannot write " + flow + ": " + std::strerror(errno);
  close(fd);
  return ok;
}

}  // namespace

std::string FlowBase(const std::string& outbound, int outboundZone, const FidoAddress& to) {
  // Trailing slashes must go before the zone is added: "out/" for zone 21 becomes "out.015", not
  // "out/.015".
  std::string dir = outbound;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (to.zone != outboundZone) dir += "." + Hex(to.zone, 3);
  std::string base = dir + "/" + Hex(to.net, 4) + Hex(to.node, 4);
  if (to.point != 0) base += ".pnt/" + Hex(to.point, 8);
  return base;
}

HandOverStatus HandOverFile(const std::string& outbound, int outboundZone, const FidoAddress& to, Flavour flavour,
                            const std::string& fileName, const std::string& contents, std::string* err) {
  const std::string base = FlowBase(ResolveName(outbound), outboundZone, to);
  const std::string dir = DirectoryOf(base);
  // The zone's own outbound is the mailer's; another zone's and a point's
  // folders are made when first needed, as mailers do.
  const std::string zoneDir = to.point != 0 ? DirectoryOf(dir) : dir;
  // The zone's folder comes before the point's, which lies inside it.
  if (to.zone != outboundZone && !MakeDirectory(zoneDir, err)) return HandOverStatus::kFailed;
  if (to.point != 0 && !MakeDirectory(dir, err)) return HandOverStatus::kFailed;
  const std::string busy = base + ".bsy";
  // O_EXCL tests for the flag and creates it in one step, so two processes cannot both take it.
  int fd = open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return HandOverStatus::kBusy;
    *err = "cannot take the busy flag " + busy + ": " + std::strerror(errno);
    return HandOverStatus::kFailed;
  }
  const std::string pid = std::to_string(getpid()) + " zedezu\n";
  if (write(fd, pid.data(), pid.size()) < 0) {
    // The flag's contents are only for people; its presence is what counts.
  }
  close(fd);
  const std::string path = dir + "/" + fileName;
  // The file goes into place before the flow file names it, so a new line does not point to a file
  // that is still to come.
  bool ok = WriteFileAtomic(path, contents, err);
  const std::string flow = base + (flavour == Flavour::kHold ? ".hlo" : ".flo");
  const std::string absolute = AbsolutePath(path);
  // Handing over the same name again replaces the contents but adds no second line.
  if (ok && !FlowNames(flow, absolute)) ok = AppendFlowLine(flow, "^" + absolute + "\n", err);
  // Success and failure both pass here. A return added between taking the flag and this line would
  // leave it behind, and later calls for this destination would answer kBusy.
  unlink(busy.c_str());
  return ok ? HandOverStatus::kDone : HandOverStatus::kFailed;
}
