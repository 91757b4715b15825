// The settings file and the web files made from names a caller chose.
// Input: "settings\x1Etemplate\x1Ename\x1Ename...": the text of ZEDEZU.INI,
// a page template, then up to ten names for the top ten (CP437, as stored).
// Whatever they hold: every finding names the file and a line of it and
// shows its control bytes, there are a bounded few of them, and no path
// taken holds a control byte; the JSON parses and gives each name back as
// UTF-8, no name's '<' reaches the HTML, and a template without a field
// comes back byte for byte.
#include <algorithm>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devlib/text.h"
#include "game/settings_file.h"
#include "game/web_scores.h"
#include "league/league_keys.h"
#include "league/league_settings.h"
#include "termio/utf8.h"
#include "fuzz_support.h"

namespace {

void CheckSettings(const std::string& text) {
  Settings read;
  std::vector<std::string> findings;
  ParseSettings(text, "ZEDEZU.INI", &read, &findings);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  // However many bad lines: a few findings of each kind, a bound in all.
  Require(findings.size() <= kFindingsInAll + kFindingKinds, "settings: findings without a bound");
  for (const std::string& finding : findings) {
    Require(ShownText(finding) == finding, "settings: a finding with a byte a terminal acts on: " + finding);
    Require(finding.starts_with("ZEDEZU.INI line "), "settings: a finding without the file: " + finding);
    const size_t line = std::stoul(finding.substr(16));
    Require(line >= 1 && line <= lines, "settings: a finding on a line the file does not have: " + finding);
  }
  // A path taken holds no control byte (a NUL would cut it short for the
  // system, the others reach a terminal).
  for (const std::string* path : {&read.web.html, &read.web.fragment, &read.web.json, &read.web.templatePath,
                                  &read.league.outbound}) {
    Require(BlankControls(*path) == *path, "settings: a path taken with a control byte");
  }
  // A roster line the settings take has a key that checks signatures: one
  // whose key does not decode is a finding, not a member whose every packet
  // is then refused.
  for (const std::string& member : read.league.member) {
    LeagueSettings league;
    std::string why, key;
    Require(SetLeagueValue(&league, "member", member, &why), "settings: a member taken that the league refuses");
    Require(PublicKeyFromText(league.members.at(0).publicKey, &key), "settings: a member's key that does not decode");
  }
}

ScoreRecords RecordsOf(const std::vector<std::string>& names) {
  ScoreRecords r;
  for (int i = 1; i <= 11; ++i) r.table[i] = PlaceholderEntry();
  for (size_t i = 0; i < names.size() && i < 10; ++i) {
    r.table[i + 1] = ScoreEntry{names[i], std::to_string(5000 - 25 * i), 5000.0 - 25 * static_cast<double>(i)};
  }
  r.allTimeHigh = AllTimeHigh{names.empty() ? "X" : names[0], "5000", "12-01-2026"};
  r.periodHigh = PeriodHigh{names.size() > 1 ? names[1] : "Y", "10", 20};
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 3);
  CheckSettings(parts[0]);

  std::vector<std::string> names;
  std::string rest = parts[2];
  for (size_t at = 0; names.size() < 10;) {
    size_t end = rest.find(kPartSeparator, at);
    names.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const ScoresView view = ViewOfScores(RecordsOf(names), "BOARD", "12-24-2026", "12:00:00");

  nlohmann::json doc = nlohmann::json::parse(ScoresJson(view));
  for (const auto& entry : doc["entries"]) {
    const size_t rank = entry["rank"].get<size_t>();
    Require(rank >= 1 && rank <= names.size(), "json: a rank without a name");
    Require(entry["name"] == Cp437ToUtf8(BlankControls(names[rank - 1]), false), "json: a name changed");
  }
  // Names add no markup: the fragment has as many '<' as for plain names.
  const std::string fragment = ScoresFragment(view);
  const std::vector<std::string> plain(names.size(), "A");
  const std::string plainFragment = ScoresFragment(ViewOfScores(RecordsOf(plain), "BOARD", "12-24-2026", "12:00:00"));
  const auto tags = [](const std::string& html) { return std::count(html.begin(), html.end(), '<'); };
  Require(tags(fragment) == tags(plainFragment), "html: a name brought markup into the fragment");
  const std::string& page = parts[1];
  if (page.find("{{") == std::string::npos) Require(ScoresPage(view, &page) == page, "template: bytes changed");
  // However often a template repeats its fields, the page written is
  // bounded, and one within the bound is the page itself.
  std::string bounded;
  const bool within = BoundedScoresPage(view, &page, &bounded);
  Require(bounded.size() <= kWebPageLimit + page.size() + 64 * 1024, "template: a page far past its bound was made");
  if (within) Require(bounded == ScoresPage(view, &page), "template: a bounded page differs from the page");
  return 0;
}
