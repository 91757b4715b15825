#include "tools/league_state.h"

#include <algorithm>

#include "game/player_names.h"
#include "game/score_files.h"
#include "tools/tool_line.h"

void LeagueLine(std::FILE* f, const std::string& text) {
  std::fprintf(f, "%s\n", text.c_str());
  std::fflush(f);
}

bool TakeLeagueLock(const ScoreLockHold& hold, std::FILE* errors) {
  std::string why;
  if (BeginScoreFilesChange(hold, &why)) return true;
  ToolFail("the league's files cannot be changed: " + why, errors);
  return false;
}

bool LoadLeagueState(LeagueState* s, int64_t now, std::string* err) {
  if (!LoadLeagueQueue(&s->queue, &s->queueMissing, err) || !LoadLeagueStandings(&s->standings, err) ||
      !LoadLeagueTable(&s->table, err))
    return false;
  if (s->queueMissing) s->queue = FreshLeagueQueue(now);
  return true;
}

bool SaveLeagueState(const LeagueState& s, const LeagueSettings& settings, std::string* err) {
  FileContents files = {{kLeagueQueueFile, LeagueQueueText(s.queue)},
                        {kLeagueStandingsFile, LeagueStandingsText(s.standings, settings.name)}};
  if (settings.IsCoordinator()) files.push_back({kLeagueTableFile, LeagueTableText(s.table)});
  return ReplaceLeagueFileSet(files, s.standings, err);
}

void CountResult(const LeagueResult& r, const LeagueSettings& settings, LeagueTable* table, int* added,
                 int* withheld) {
  if (!table->barred.empty() && table->barred.count(LeagueNameKey(r.name)) != 0) {
    *withheld += table->Withhold(r) ? 1 : 0;
    return;
  }
  const LeagueMember* m = settings.FindMember(r.board);
  *added += table->Add(LeagueEntry{r, m ? m->board : settings.board}) ? 1 : 0;
}

bool RefreshStandings(LeagueTable* table, LeagueStandings* standings, bool changed, int64_t now) {
  const int period = PeriodOf(now);
  if (!changed && period == table->period && table->version != 0) return false;
  table->period = period;
  table->ForgetBefore(period);
  *standings = table->Standings(period);
  // Versions follow the clock where it is ahead, so that a coordinator whose
  // table was lost or started afresh still sends standings newer than those
  // its members have.
  table->version = std::max(table->version + 1, static_cast<uint64_t>(now > 0 ? now : 0));
  standings->version = table->version;
  standings->made = now;
  return true;
}
