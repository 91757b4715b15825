#include "game/web_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

WebSettings Web(const std::string& html, const std::string& fragment, const std::string& json,
                const std::string& templatePath = "") {
  WebSettings web;
  web.html = html;
  web.fragment = fragment;
  web.json = json;
  web.templatePath = templatePath;
  return web;
}

// The door directory with a site folder beside its files, a drop file and
// a bulletin elsewhere; each case one [web] and what becomes of its keys.
TEST(WebTargets, AKeyIsJudgedByTheFileAWriteWouldReplace) {
  TempDirCwd dir;
  fs::create_directories("site");
  fs::create_directories("board/text");
  for (const char* f : {"ZEDEZU.SCR", "ZEDEZU.INS", "ZEDEZU2.CFG", "board/DOOR.SYS", "board/text/SCORES.ANS",
                        "page.tpl", "site/index.html"})
    TempDirCwd::Write(f, "x");
  fs::create_symlink("../ZEDEZU.SCR", "site/top.inc.html");
  fs::create_symlink("../board/text", "site/text");
  fs::create_symlink("../board/DOOR.SYS", "site/drop.html");
  fs::create_symlink("index.html", "site/again.html");
  const std::vector<GuardedFile> guarded = {{"the drop file", "board/DOOR.SYS"},
                                            {"the colour bulletin", "board/text/SCORES.ANS"},
                                            {"the settings file", "ZEDEZU.INI"}};
  struct Case {
    const char* what;
    WebSettings web;
    std::vector<std::string> written;  // the keys that may be written
    std::vector<std::string> told;     // the end of each sentence, in order
  } cases[] = {
      {"plain files of their own", Web("site/index.html", "site/new.html", "s.json"),
       {"html", "fragment", "json"}, {}},
      {"the door's own in any spelling",
       Web("zedezu.sco", "./ZEDEZU.INI", "site/../ZeDeZu2.cfg"), {},
       {"one of the door's own files (zedezu.sco)", "one of the door's own files (ZEDEZU.INI)",
        "one of the door's own files (ZEDEZU2.CFG)"}},
      {"through links", Web("site/top.inc.html", "site/drop.html", "site/text/scores.ans"),
       {}, {"one of the door's own files (ZEDEZU.SCR)", "the drop file", "the colour bulletin"}},
      {"the template, and one file twice",
       Web("page.tpl", "site/index.html", "site/again.html", "page.tpl"),
       {"fragment"}, {"the template", "the file of [web] fragment"}},
      {"a name with a control byte", Web("", "", std::string("s\0.json", 7)), {}, {"holds a control character"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> refused;
    std::vector<std::string> keys;
    for (const WebTarget& t : WritableWebFiles(c.web, guarded, &refused)) keys.push_back(t.key);
    EXPECT_EQ(keys, c.written);
    ASSERT_EQ(refused.size(), c.told.size());
    for (size_t i = 0; i < refused.size(); ++i) {
      EXPECT_NE(refused[i].find("is left out: "), std::string::npos) << refused[i];
      EXPECT_NE(refused[i].find(c.told[i]), std::string::npos) << refused[i];
    }
  }
}

}  // namespace
