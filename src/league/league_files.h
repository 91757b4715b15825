// The league's files in the door directory, each JSON, each replaced whole
// (with the score files, as one change, where a result is recorded):
//   ZEDEZU.LGQ  this board's results not yet handed to the mailer, and the
//               next result and packet numbers;
//   ZEDEZU.LGS  the standings as this board last had them;
//   ZEDEZU.LGT  the coordinator's table: every board's counted results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/league_data.h"
#include "league/league_table.h"

constexpr char kLeagueQueueFile[] = "ZEDEZU.LGQ";
constexpr char kLeagueStandingsFile[] = "ZEDEZU.LGS";
constexpr char kLeagueTableFile[] = "ZEDEZU.LGT";
// The league's files are changed as part of the score files' set.
inline const std::vector<std::string> kLeagueFiles = {kLeagueQueueFile, kLeagueStandingsFile, kLeagueTableFile};

struct LeagueQueue {
  uint64_t nextSeq = 1;
  uint64_t nextPacket = 1;
  std::vector<LeagueResult> results;
};

// A queue that is not there yet starts its numbers from the time (in
// thousandths of a second), so that a board whose queue was lost or removed
// never numbers a result as one already counted.
LeagueQueue FreshLeagueQueue(int64_t utcSeconds);

// Each loader: false with err when the file is there but damaged or cannot
// be read; *missing (where given) tells that it is not there (then the value
// is the empty one and the answer true).
bool LoadLeagueQueue(LeagueQueue* queue, bool* missing, std::string* err);
std::string LeagueQueueText(const LeagueQueue& queue);

bool LoadLeagueStandings(LeagueStandings* standings, std::string* err);
std::string LeagueStandingsText(const LeagueStandings& standings, const std::string& league);

bool LoadLeagueTable(LeagueTable* table, std::string* err);
std::string LeagueTableText(const LeagueTable& table);
