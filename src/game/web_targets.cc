#include "game/web_targets.h"

#include <sys/stat.h>

#include <cstdlib>

#include "devlib/dos.h"
#include "devlib/files.h"
#include "devlib/text.h"
#include "records/door_config.h"

namespace {

// A file as the file system knows it: the path a write of its name replaces
// (links followed, its folder's real path), and its device and inode when it
// is there.
struct Identity {
  std::string path;
  bool there = false;
  dev_t device = 0;
  ino_t inode = 0;
};

Identity IdentityOf(const std::string& name) {
  Identity id;
  std::string target, err;
  if (!WriteTarget(name, &target, &err)) target = ResolveName(name);
  char* folder = realpath(DirectoryOf(target).c_str(), nullptr);
  id.path = (folder ? std::string(folder) : DirectoryOf(target)) + "/" + BaseNameOf(target);
  std::free(folder);
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    id.there = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool SameFile(const Identity& a, const Identity& b) {
  return a.path == b.path || (a.there && b.there && a.device == b.device && a.inode == b.inode);
}

// A file of the door directory that the door keeps itself (the score files,
// the league's, the configuration ...): a file written there in its place
// would destroy it. `path` as a write would replace it (links followed).
bool IsDoorsOwnFile(const std::string& path) {
  char* folder = realpath(DirectoryOf(path).c_str(), nullptr);
  char* door = realpath(".", nullptr);
  const bool inDoor = folder && door && std::string(folder) == door;
  std::free(folder);
  std::free(door);
  if (!inDoor) return false;
  static const char kOwn[][11] = {"ZEDEZU.SCO", "ZEDEZU.SCR", "ZEDEZU.HSC", "ZEDEZU.HSW", "ZEDEZU.LCK",
                               "ZEDEZU.LCQ", "ZEDEZU.RDO", "ZEDEZU.INS", "ZEDEZU.INI", "ZEDEZU.KEY",
                               "ZEDEZU.LGQ", "ZEDEZU.LGS", "ZEDEZU.LGT", "ZEDEZU.LGR", "ERROR.LOG",  "QV40.BSV"};
  const std::string name = UpperCase(BaseNameOf(path));
  if (name.starts_with("ZEDEZU") && name.ends_with(".CFG")) return true;
  for (const char* own : kOwn) {
    if (name == own) return true;
  }
  return false;
}

bool HoldsControlByte(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::vector<GuardedFile> GuardedFiles(const GameConfig& game, const std::string& settingsFile) {
  std::vector<GuardedFile> guarded;
  const std::pair<const char*, const std::string*> named[] = {
      {"the drop file", &doorConfig.dropFilePath},
      {"the plain bulletin", &game.plainBulletinPath},
      {"the colour bulletin", &game.colourBulletinPath},
  };
  for (const auto& [what, name] : named) {
    if (!name->empty()) guarded.push_back({what, *name});
  }
  guarded.push_back({"the settings file", settingsFile});
  return guarded;
}

std::vector<WebTarget> WritableWebFiles(const WebSettings& web, const std::vector<GuardedFile>& guarded,
                                        std::vector<std::string>* refused) {
  // Without a web key there is nothing to judge (and no file to look at).
  if (web.html.empty() && web.fragment.empty() && web.json.empty()) return {};
  std::vector<std::pair<std::string, Identity>> taken;  // what each is, for the sysop
  for (const GuardedFile& g : guarded) taken.push_back({g.what, IdentityOf(g.name)});
  if (!web.templatePath.empty()) taken.push_back({"the template", IdentityOf(web.templatePath)});
  std::vector<WebTarget> writable;
  for (const WebTarget& t : {WebTarget{"html", web.html}, WebTarget{"fragment", web.fragment},
                             WebTarget{"json", web.json}}) {
    if (t.name.empty()) continue;
    const std::string head = "[web] " + std::string(t.key) + " = " + ShownText(t.name) + " is left out: ";
    if (HoldsControlByte(t.name)) {
      refused->push_back(head + "its name holds a control character");
      continue;
    }
    const Identity id = IdentityOf(t.name);
    std::string clash;
    if (IsDoorsOwnFile(id.path)) clash = "it is one of the door's own files (" + BaseNameOf(id.path) + ")";
    for (const auto& [what, other] : taken) {
      if (clash.empty() && SameFile(id, other)) clash = "it is " + what + " (" + ShownText(id.path) + ")";
    }
    if (!clash.empty()) {
      refused->push_back(head + clash);
      continue;
    }
    taken.push_back({"the file of [web] " + std::string(t.key), id});
    writable.push_back(t);
  }
  return writable;
}
