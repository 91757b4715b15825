// The score records the four score files hold, as one object: the ten-day
// top ten, the all-time high and the previous period's best, and the entries
// and highs nobody has made yet.
#pragma once

#include <string>

// What the files hold for an entry or a high that nobody has made yet.
inline constexpr char kPlaceholderName[] = "ZAN Challenger";
inline constexpr char kNewGameName[] = "NEW GAME";
inline constexpr char kZeroText[] = "0";

struct ScoreEntry {
  std::string name;
  std::string scoreText;
  double scoreValue = 0;
};

struct AllTimeHigh {
  std::string name, scoreText, date;
};

struct PeriodHigh {
  std::string name, scoreText;
  double nextRollDay = 0;
};

struct ScoreRecords {
  ScoreEntry table[12];  // entries 1..11 (index 0 unused)
  AllTimeHigh allTimeHigh;
  PeriodHigh periodHigh;
};

// An entry of the top ten that no caller made (the files start with ten),
// and an all-time or previous period's high that nobody holds yet.
bool IsPlaceholderEntry(const ScoreEntry& entry);
bool IsPlaceholderHigh(const std::string& name, const std::string& scoreText);
ScoreEntry PlaceholderEntry();
// A high nobody holds yet: dated today, or ending the period on rollDay.
AllTimeHigh FreshAllTimeHigh();
PeriodHigh FreshPeriodHigh(double rollDay);
