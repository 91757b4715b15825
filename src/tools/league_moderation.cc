#include "tools/league_moderation.h"

#include "devlib/text.h"
#include "league/league_files.h"
#include "tools/league_state.h"
#include "tools/tool_line.h"
#include "game/player_names.h"

namespace {

struct ModerationWords {
  const char* option;
  LeagueModeration::Kind kind;
  const char* usage;
};

constexpr ModerationWords kModerations[] = {
    {"--league-remove", LeagueModeration::Kind::kRemove, "CONFIG NAME or CONFIG --board ADDRESS"},
    {"--league-rename", LeagueModeration::Kind::kRename, "CONFIG OLD NEW"},
    {"--league-allow", LeagueModeration::Kind::kAllow, "CONFIG NAME"},
};

const ModerationWords* Find(const std::string& option) {
  for (const ModerationWords& w : kModerations) {
    if (option == w.option) return &w;
  }
  return nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool IsModerationOption(const std::string& option) { return Find(option) != nullptr; }

bool ParseModeration(const std::string& option, const std::vector<std::string>& args, LeagueModeration* m,
                     std::string* err) {
  const ModerationWords* w = Find(option);
  m->option = option;
  m->kind = w->kind;
  const bool board = w->kind == LeagueModeration::Kind::kRemove && !args.empty() && args[0] == "--board";
  const size_t wanted = w->kind == LeagueModeration::Kind::kRename || board ? 2 : 1;
  if (args.size() != wanted) {
    *err = option + " takes " + w->usage;
    return false;
  }
  if (board) {
    m->kind = LeagueModeration::Kind::kRemoveBoard;
    return ParseFidoAddress(args[1], &m->board, err);
  }
  m->typed = args[0];
  return NameFromArgument(args[0], &m->name, err) &&
         (wanted == 1 || NameFromArgument(args[1], &m->newName, err));
}

int ModerateLeague(const LeagueSettings& settings, const LeagueModeration& m, int64_t now, std::FILE* out,
                   std::FILE* errors) {
  if (!settings.IsCoordinator())
    return ToolFail("only the coordinator (" + AddressText(settings.coordinator) +
                        ") keeps the league's table: ask its sysop to run " + m.option +
                        "; on this board, --remove-player and --rename-player change the results not yet sent",
                    errors);
  ScoreLockHold hold(kLeagueQueueFile);
  if (!TakeLeagueLock(hold, errors)) return 1;
  std::string err;
  LeagueState state;
  if (!LoadLeagueState(&state, now, &err)) return ToolFail(err, errors);
  LeagueTable& table = state.table;
  const std::string key = LeagueNameKey(LeagueName(m.name));
  const auto named = [&](const LeagueEntry& e) { return IsLeagueName(e.result.name, m.name); };
  int count = 0;
  std::string said;
  switch (m.kind) {
    case LeagueModeration::Kind::kRemove:
      count = table.RemoveIf(named);
      table.barred.insert(key);
      said = Quoted(m.typed) + " is out of the league: " +
             (count > 0 ? Counted(static_cast<size_t>(count), "entry", "entries") + " taken out"
                        : std::string("no entry held it")) +
             ", and results under the name are set aside until zedezu --league-allow lets it in again.";
      break;
    case LeagueModeration::Kind::kRemoveBoard:
      count = table.RemoveIf([&](const LeagueEntry& e) { return e.result.board == m.board; });
      if (count == 0) return ToolFail("no league entry is " + AddressText(m.board) + "'s; nothing changed", errors);
      said = AddressText(m.board) + "'s " + Counted(static_cast<size_t>(count), "entry", "entries") +
             " taken out of the league.";
      break;
    case LeagueModeration::Kind::kRename:
      count = table.RenameIf(named, LeagueName(m.newName));
      if (count == 0) return ToolFail("no league entry holds the name " + Quoted(m.typed) + "; nothing changed", errors);
      said = Quoted(m.typed) + " is now " + Quoted(LeagueName(m.newName)) + " in " +
             Counted(static_cast<size_t>(count), "league entry", "league entries") + ".";
      break;
    case LeagueModeration::Kind::kAllow:
      if (table.barred.erase(key) == 0)
        return ToolFail(Quoted(m.typed) + " is not kept out of the league; nothing changed", errors);
      said = Quoted(m.typed) + " is let into the league again: results under the name count from now on.";
      break;
  }
  const bool made = count > 0 && RefreshStandings(&table, &state.standings, true, now);
  if (!SaveLeagueState(state, settings, &err)) return ToolFail("the league's files: " + err + "; nothing changed", errors);
  LeagueLine(out, said);
  if (made)
    LeagueLine(out, "made standings version " + std::to_string(state.standings.version) +
                  ": they go to the members at the next --league-out");
  return 0;
}
