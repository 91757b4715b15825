#include "devlib/ini_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each entry as "line:section.key=value", each header as "line:[section]",
// each problem as "line!text", in one string.
std::string Render(const IniText& ini) {
  std::string out;
  for (const IniHeader& h : ini.headers) out += std::to_string(h.line) + ":[" + h.section + "] ";
  for (const IniEntry& e : ini.entries)
    out += std::to_string(e.line) + ":" + e.section + "." + e.key + "=" + e.value + " ";
  for (const IniSyntaxProblem& p : ini.problems) out += std::to_string(p.line) + "!" + p.text + " ";
  return out;
}

TEST(ParseIniText, LinesAsSysopsWriteThem) {
  struct Case {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"", ""},
      {"[Web]\nHTML = out.html\n", "1:[web] 2:web.html=out.html "},
      // CR LF, blanks and tabs around names and values, a byte-order mark.
      {"\xEF\xBB\xBF[ web ]\r\n\tJson\t=  a b.json \r\n", "1:[web] 2:web.json=a b.json "},
      // Comments: whole lines, and from a ';' or '#' after a blank.
      {"; a\n# b\n  ;c\n[w] ; the web\nk = v ; note\nn = a#b;c\nm = x #y\n",
       "4:[w] 5:w.k=v 6:w.n=a#b;c 7:w.m=x "},
      // A key before any header, an empty value, '=' inside the value.
      {"k=\n[s]\nt = a=b\n", "2:[s] 1:.k= 3:s.t=a=b "},
      // The same section twice and a key twice are given as they are.
      {"[a]\nk=1\n[A]\nK=2\n", "1:[a] 3:[a] 2:a.k=1 4:a.k=2 "},
      {"[web\nnonsense\n= 3\n[ ]\n", "1!a section header must end in ']' 2!neither a [section] header nor a key = value line "
                                     "3!no key before the '=' 4!a section header without a name "},
      // Bytes beyond ASCII stay as they are; a last line without an end.
      {"[s]\nname = \x8E\xC9\xCD\xBB", "1:[s] 2:s.name=\x8E\xC9\xCD\xBB "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Render(ParseIniText(c.text)), c.parsed);
  }
}

}  // namespace
