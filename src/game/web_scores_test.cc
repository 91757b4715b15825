#include "game/web_scores.h"

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// A fixture set: three callers (names that need escaping, a CP437 letter),
// the rest placeholders, a previous period's best and an all-time high.
ScoreRecords Fixture() {
  ScoreRecords r;
  // All eleven slots start as placeholders and the first three are then overwritten, which is why
  // the tests expect three entries.
  for (int i = 1; i <= 11; ++i) r.table[i] = ScoreEntry{"ZAN Challenger", "0", 0};
  r.table[1] = ScoreEntry{"<script>", "4200", 4200};
  // The leading quote and bracket would end an attribute as well as start a tag, so both
  // characters have to be escaped.
  r.table[2] = ScoreEntry{"\"><img src=x onerror=alert(1)>", "3100", 3100};
  r.table[3] = ScoreEntry{"J\x8EGER & SON'S", "950", 950};
  r.periodHigh = PeriodHigh{"ANN", "3900", 30};
  r.allTimeHigh = AllTimeHigh{"BOB", "4950", "12-01-2026"};
  return r;
}

class WebScores : public ::testing::Test {
 protected:
  WebScores() {
    const char* tz = getenv("TZ");
    oldTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    // Made in the zone just set, not the machine's.
    view_ = ViewOfScores(Fixture(), "THE \x8E BOARD", "12-24-2026", "13:05:09");
  }
  ~WebScores() override {
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScoresView view_;
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(WebScores, TheJsonHoldsTheSchemasFieldsWithoutThePlaceholders) {
  nlohmann::json doc = nlohmann::json::parse(ScoresJson(view_));
  EXPECT_EQ(doc["format"], "zedezu-scores");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["board"], "THE \xC3\x84 BOARD");
  EXPECT_EQ(doc["updated"], "2026-12-24T13:05:09Z");
  EXPECT_EQ(doc["period_end"], "2026-12-30");
  ASSERT_EQ(doc["entries"].size(), 3u);
  EXPECT_EQ(doc["entries"][0], (nlohmann::json{{"rank", 1}, {"name", "<script>"}, {"score", 4200}, {"score_text", "4200"}}));
  EXPECT_EQ(doc["entries"][2]["name"], "J\xC3\x84GER & SON'S");
  // The view holds scores as double, and the JSON library finds 4200 and 4200.0 equal, so the
  // comparisons above would not notice a fraction form.
  EXPECT_TRUE(doc["entries"][2]["score"].is_number_integer());
  EXPECT_EQ(doc["previous_best"], (nlohmann::json{{"name", "ANN"}, {"score", 3900}, {"score_text", "3900"}}));
  EXPECT_EQ(doc["all_time"]["date"], "2026-12-01");

  // A board on which nobody has played: the entries are an empty array and both highs are null.
  ScoreRecords fresh;
  for (int i = 1; i <= 11; ++i) fresh.table[i] = ScoreEntry{"ZAN Challenger", "0", 0};
  fresh.periodHigh = PeriodHigh{"NEW GAME", "0", 10};
  fresh.allTimeHigh = AllTimeHigh{"NEW GAME", "0", "12-24-2026"};
  doc = nlohmann::json::parse(ScoresJson(ViewOfScores(fresh, "B", "12-24-2026", "00:00:00")));
  EXPECT_TRUE(doc["entries"].empty());
  EXPECT_TRUE(doc["previous_best"].is_null());
  EXPECT_TRUE(doc["all_time"].is_null());
}

// A roll day still ahead falls in this month and one already past in the next, so day 10 seen from
// 12-31-2026 gives 2027-01-10. A day the month lacks becomes its last: day 30 gives February 28,
// or 29 in 2028.
TEST_F(WebScores, ThePeriodEndsOnItsDayOfThisMonthOrTheNext) {
  struct Case {
    const char* today;
    double rollDay;
    const char* end;
  } cases[] = {
      {"12-24-2026", 30, "2026-12-30"}, {"12-05-2026", 10, "2026-12-10"}, {"12-31-2026", 10, "2027-01-10"},
      {"02-25-2026", 30, "2026-02-28"}, {"02-25-2028", 30, "2028-02-29"}, {"01-31-2026", 30, "2026-02-28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    ScoreRecords r = Fixture();
    r.periodHigh.nextRollDay = c.rollDay;
    EXPECT_EQ(ViewOfScores(r, "B", c.today, "12:00:00").periodEnd, c.end);
  }
}

TEST_F(WebScores, EveryNameIsTextInTheHtml) {
  for (const std::string& html : {ScoresFragment(view_), ScoresPage(view_)}) {
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"name\">&lt;script&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(html.find("J\xC3\x84GER &amp; SON&#39;S"), std::string::npos);
  }
  std::string page = ScoresPage(view_);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_EQ(page.find("{{"), std::string::npos);
  std::string fragment = ScoresFragment(view_);
  // The tags are searched without their closing bracket, so one with attributes would be found
  // too.
  for (const char* tag : {"<html", "<head", "<body"}) EXPECT_EQ(fragment.find(tag), std::string::npos) << tag;
}

TEST_F(WebScores, ATemplateKeepsEveryOtherByte) {
  // Near misses that must pass through unchanged: an unknown name, a known name with spaces inside
  // the braces, lone braces, a byte that is not UTF-8, a CR LF and an opening left unclosed at the
  // end.
  const std::string tpl = "<x>{{board}}|{{unknown}}|{{ scores }}|{{period_end}}|{{previous_best}}|"
                          "{{all_time}}|{{updated}}|{{|}}|\xFF\r\n{{";
  EXPECT_EQ(ScoresPage(view_, &tpl),
            "<x>THE \xC3\x84 BOARD|{{unknown}}|{{ scores }}|2026-12-30|ANN (3900)|BOB (4950, 2026-12-01)|"
            "2026-12-24T13:05:09Z|{{|}}|\xFF\r\n{{");
  const std::string scores = "[{{scores}}]";
  EXPECT_EQ(ScoresPage(view_, &scores), "[" + ScoresFragment(view_) + "]");
}

// A period that ended with nobody in its top ten hands on the placeholder:
// no record, in the JSON or on the page. The page's dates stay whole on a
// narrow screen and its rank column is aligned as its header.
TEST_F(WebScores, APlaceholderIsNoRecordAndDatesStayWhole) {
  ScoreRecords r = Fixture();
  r.periodHigh = PeriodHigh{"ZAN Challenger", "0", 30};
  const ScoresView view = ViewOfScores(r, "B", "12-24-2026", "13:05:09");
  EXPECT_TRUE(nlohmann::json::parse(ScoresJson(view))["previous_best"].is_null());
  const std::string page = ScoresPage(view);
  EXPECT_NE(page.find("<p>Best of the previous period: nobody yet</p>"), std::string::npos) << page;
  EXPECT_EQ(page.find("ZAN Challenger"), std::string::npos);
  EXPECT_NE(page.find("period ending <span style=\"white-space:nowrap\">2026-12-30</span>"), std::string::npos);
  EXPECT_NE(page.find("(4950, <span style=\"white-space:nowrap\">2026-12-01</span>)"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"col\" class=\"rank\">Rank</th>"), std::string::npos);
  EXPECT_NE(page.find("th.rank"), std::string::npos);
}

// Terminal text is not HTML, so the names stand unescaped. The second name is too long for its
// column and pushes its score along instead of being cut.
TEST_F(WebScores, TheTextForATerminal) {
  EXPECT_EQ(ScoresText(view_),
            "QOR*ZAN DOOR scores: THE \xC3\x84 BOARD\n\n"
            "Top ten of the period ending 2026-12-30:\n"
            " 1. <script>                  4200\n"
            " 2. \"><img src=x onerror=alert(1)> 3100\n"
            " 3. J\xC3\x84GER & SON'S             950\n"
            "\nBest of the previous period: ANN (3900)\n"
            "All-time high: BOB (4950, 2026-12-01)\n");
}

}  // namespace
