#include "game/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace {

// One finding to a line, so a single comparison covers their number, order and wording; no
// findings give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// [web] as the door reads it, in a door directory with a folder "site" and
// a template file "page.tpl".
class WebSettingsFile : public ::testing::Test {
 protected:
  // Members are built before this body runs, so dir_ is in place when the relative names are made.
  WebSettingsFile() {
    mkdir("site", 0755);
    TempDirCwd::Write("page.tpl", "{{scores}}");
  }
  TempDirCwd dir_;
};

TEST_F(WebSettingsFile, GoodAndBadFilesWithTheNoticeForEach) {
  struct Case {
    const char* name;
    std::string text;
    WebSettings read;
    const char* findings;
  } cases[] = {
      {"good, LF", "[web]\nhtml = site/scores.html\nfragment=site/top.inc.html\njson = scores.json\ntemplate = page.tpl\n",
       {"site/scores.html", "site/top.inc.html", "scores.json", "page.tpl"}, ""},
      {"good, CR LF, names in any case", "; the web\r\n[WEB]\r\nHtml = site/a.html\r\nJSON = b.json\r\n",
       {"site/a.html", "", "b.json", ""}, ""},
      {"a section twice is one", "[web]\nhtml = a.html\n[other]\nx = 1\n[Web]\njson = b.json\n",
       {"a.html", "", "b.json", ""}, "ZEDEZU.INI line 3: unknown section [other]; its keys are left out.\n"},
      {"a key twice keeps the later", "[web]\nhtml = a.html\nhtml = b.html\n", {"b.html", "", "", ""},
       "ZEDEZU.INI line 3: [web] html is given again (first on line 2); the later value counts.\n"},
      {"unknown key", "[web]\nhtm = a.html\njson = b.json\n", {"", "", "b.json", ""},
       "ZEDEZU.INI line 2: unknown key \"htm\" in [web]; it is left out.\n"},
      {"bad values",
       "[web]\nhtml =\nfragment = site\njson = nowhere/s.json\ntemplate = missing.tpl\nhtml = site/ok.html\n",
       {"site/ok.html", "", "", ""},
       "ZEDEZU.INI line 2: [web] html: an empty path; the setting is left out.\n"
       "ZEDEZU.INI line 3: [web] fragment: \"site\" is a folder, not a file; the setting is left out.\n"
       "ZEDEZU.INI line 4: [web] json: the folder \"nowhere\" does not exist; the setting is left out.\n"
       "ZEDEZU.INI line 5: [web] template: \"missing.tpl\" does not exist; the setting is left out.\n"
       "ZEDEZU.INI line 6: [web] html is given again (first on line 2); the later value counts.\n"},
      {"a bad later value keeps the earlier", "[web]\njson = a.json\njson = nowhere/b.json\n",
       {"", "", "a.json", ""},
       "ZEDEZU.INI line 3: [web] json: the folder \"nowhere\" does not exist; the value of line 2 stays.\n"},
      {"lines that are no setting", "html = a.html\n[web\nweb html\n[web]\n= x\n", {"", "", "", ""},
       "ZEDEZU.INI line 1: \"html\" comes before any [section]; it is left out.\n"
       "ZEDEZU.INI line 2: a section header must end in ']'; it is left out.\n"
       "ZEDEZU.INI line 3: neither a [section] header nor a key = value line; it is left out.\n"
       "ZEDEZU.INI line 5: no key before the '='; it is left out.\n"},
      {"bytes a terminal acts on are shown, a path holding a C0 byte is refused",
       "[web]\nht\x1b]0;x\x07ml = a.html\nhtml = site/a\x9b.html\nfragment = site/\x1b[2J.html\n[\x9b" "2J]\n",
       {"site/a\x9b.html", "", "", ""},
       "ZEDEZU.INI line 2: unknown key \"ht^[]0;x^Gml\" in [web]; it is left out.\n"
       "ZEDEZU.INI line 4: [web] fragment: \"site/^[[2J.html\" holds a control byte; the setting is left out.\n"
       "ZEDEZU.INI line 5: unknown section [\\x9B2j]; its keys are left out.\n"},
      // A NUL ends the name for the system: the check would look at "a".
      {"a NUL in a path", std::string("[web]\njson = a\0b.json\n", 22), {"", "", "", ""},
       "ZEDEZU.INI line 2: [web] json: \"a^@b.json\" holds a control byte; the setting is left out.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings read;
    std::vector<std::string> findings;
    ParseSettings(c.text, "ZEDEZU.INI", &read, &findings);
    EXPECT_EQ(read.web.html, c.read.html);
    EXPECT_EQ(read.web.fragment, c.read.fragment);
    EXPECT_EQ(read.web.json, c.read.json);
    EXPECT_EQ(read.web.templatePath, c.read.templatePath);
    EXPECT_EQ(Joined(findings), c.findings);
  }
}

// Thousands of bad lines cost a few lines of findings: five of a kind and
// twenty in all, then one line per kind saying how many more and where.
TEST(SettingsFindings, AreBoundedPerKindAndInAll) {
  struct Case {
    const char* name;
    std::string text;
    size_t lines;
    std::vector<std::string> tail;  // the last findings
  } cases[] = {
      {"5,900 unknown keys", "[web]\n" + [] {
         std::string keys;
         for (int i = 0; i < 5900; ++i) keys += "k" + std::to_string(i) + " = 1\n";
         return keys;
       }(),
       6, {"X.INI line 6: unknown key \"k4\" in [web]; it is left out.",
           "X.INI line 7: and 5895 more unknown keys (to line 5901), not each told."}},
      {"six of a kind, once more", "[web]\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\n", 6,
       {"X.INI line 7: and 1 more unknown key, not each told."}},
      {"every kind over its bound",
       [] {
         std::string t = "a=1\na=1\na=1\na=1\na=1\na=1\n[web]\n";
         for (int i = 0; i < 6; ++i) t += "html = site/x.html\n";
         for (int i = 0; i < 6; ++i) t += "[x" + std::to_string(i) + "]\n";
         t += "[web]\n";
         for (int i = 0; i < 6; ++i) t += "u = 1\n";
         for (int i = 0; i < 6; ++i) t += "junk\n";
         return t;
       }(),
       // The twenty are spent by line 25: the rest of each kind is counted.
       20 + 4, {"X.INI line 25: unknown key \"u\" in [web]; it is left out.",
                "X.INI line 6: and 1 more key before any [section], not each told.",
                "X.INI line 26: and 1 more unknown key, not each told.",
                "X.INI line 19: and 1 more unknown section, not each told.",
                "X.INI line 27: and 6 more lines that are no setting (to line 32), not each told."}},
  };
  TempDirCwd dir;
  mkdir("site", 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings read;
    std::vector<std::string> findings;
    ParseSettings(c.text, "X.INI", &read, &findings);
    EXPECT_EQ(findings.size(), c.lines) << Joined(findings);
    ASSERT_GE(findings.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(findings.end() - static_cast<long>(c.tail.size()), findings.end()), c.tail)
        << Joined(findings);
    EXPECT_LE(findings.size(), kFindingsInAll + kFindingKinds);
  }
}

// The kinds that other sections use: words from a list, folders, repeated
// keys and a row's own check.
std::vector<std::string> listed;
// The field functions of a row are plain function pointers, so the lambdas given for them cannot
// capture a local of the test. They hand out these variables instead and ignore the Settings they
// get.
std::string word;

TEST(SettingKinds, WordsFoldersListsAndARowsOwnCheck) {
  TempDirCwd dir;
  mkdir("in", 0755);
  // A regular file where a folder is wanted; with "gone", which is never made, it covers both
  // reasons for refusing a folder.
  TempDirCwd::Write("plain", "");
  // Designated initializers must follow the order of the fields in SettingRow; those left out keep
  // their nullptr. Two rows add to the same list, which shows the order of values across keys as
  // well.
  const std::vector<SettingRow> rows = {
      {.section = "t", .key = "mode", .kind = SettingKind::kWord, .one = [](Settings&) { return &word; },
       .words = "off|allow"},
      {.section = "t", .key = "inbound", .kind = SettingKind::kFolder,
       .many = [](Settings&) { return &listed; }},
      {.section = "t", .key = "name", .kind = SettingKind::kText, .many = [](Settings&) { return &listed; },
       .check = [](const std::string& v, std::string* why) {
         // Three characters are the most allowed: "abc" passes, "abcd" is refused with the reason
         // below.
         if (v.size() <= 3) return true;
         *why = "longer than 3";
         return false;
       }},
  };
  Settings read;
  std::vector<std::string> findings;
  ParseSettings("[T]\nmode = Allow\ninbound = in\ninbound = plain\ninbound = gone\ninbound = in\n"
                "name = abc\nname = abcd\nname =\nmode = maybe\n",
                "X.INI", rows, &read, &findings);
  EXPECT_EQ(word, "allow");
  // A list keeps equal values, so "in" stands twice, and a repeated key is no finding here as it
  // is for a single value.
  EXPECT_EQ(listed, (std::vector<std::string>{"in", "in", "abc"}));
  EXPECT_EQ(Joined(findings),
            "X.INI line 4: [t] inbound: \"plain\" is not a folder; the setting is left out.\n"
            "X.INI line 5: [t] inbound: the folder \"gone\" does not exist; the setting is left out.\n"
            "X.INI line 8: [t] name: longer than 3; the setting is left out.\n"
            "X.INI line 9: [t] name: no value; the setting is left out.\n"
            "X.INI line 10: [t] mode: \"maybe\" is not one of off, allow; the value of line 2 stays.\n");
}

// The file itself: optional, named by INI=, refused at once when it is no
// regular file or too large.
class SettingsFileOnDisk : public ::testing::Test {
 protected:
  std::string Load(const std::string& named, bool* found) {
    Settings read;
    std::vector<std::string> findings;
    LoadSettings(named, &read, &findings, found);
    loaded_ = read;
    return Joined(findings);
  }
  TempDirCwd dir_;
  Settings loaded_;
};

TEST_F(SettingsFileOnDisk, WithoutTheFileNothingIsSetAndNothingSaid) {
  // Starts as true, so the check below fails if LoadSettings leaves it untouched.
  bool found = true;
  EXPECT_EQ(Load("", &found), "");
  EXPECT_FALSE(found);
}

TEST_F(SettingsFileOnDisk, TheDefaultNameInAnyCaseAndANamedFileKeepingItsCase) {
  bool found = false;
  TempDirCwd::Write("zedezu.ini", "[web]\njson = a.json\n");
  EXPECT_EQ(Load("", &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(loaded_.web.json, "a.json");
  mkdir("Conf", 0755);
  // The finding must give this name as it is written here, upper case included. The file sets no
  // json, so the a.json of the first load must be gone afterwards.
  TempDirCwd::Write("Conf/Door.ini", "[web]\nhtm = a.html\n");
  EXPECT_EQ(Load("Conf/Door.ini", &found), "Conf/Door.ini line 2: unknown key \"htm\" in [web]; it is left out.\n");
  EXPECT_EQ(loaded_.web.json, "");
}

TEST_F(SettingsFileOnDisk, RefusedFilesAreNamedWithTheReasonAndNeverWaitedOn) {
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
  mkfifo("fifo.ini", 0644);
  TempDirCwd::Write("big.ini", "[web]\n" + std::string(1024 * 1024, ';') + "\n");
  // A device that never ends, reached through a link under the default name; the case with an
  // empty name loads it.
  symlink("/dev/zero", "ZEDEZU.INI");
  struct Case {
    const char* named;
    const char* finding;
  } cases[] = {
      {"fifo.ini", "Settings file fifo.ini refused (cannot read fifo.ini: not a regular file); the door goes on without it.\n"},
      {"", "Settings file ZEDEZU.INI refused (cannot read ZEDEZU.INI: not a regular file); the door goes on without it.\n"},
      {"big.ini", "Settings file big.ini refused (cannot read big.ini: larger than 65536 bytes); the door goes on without it.\n"},
      {"none.ini", "Settings file none.ini refused (cannot open none.ini: No such file or directory); the door goes on without it.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    bool found = true;
    EXPECT_EQ(Load(c.named, &found), c.finding);
    EXPECT_FALSE(found);
  }
}

}  // namespace
