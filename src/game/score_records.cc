#include "game/score_records.h"

#include "devlib/clock.h"
#include "devlib/text.h"

ScoreEntry PlaceholderEntry() { return ScoreEntry{kPlaceholderName, kZeroText, 0}; }

AllTimeHigh FreshAllTimeHigh() { return AllTimeHigh{kNewGameName, kZeroText, TheClock().DateText()}; }

PeriodHigh FreshPeriodHigh(double rollDay) { return PeriodHigh{kNewGameName, kZeroText, rollDay}; }

bool IsPlaceholderEntry(const ScoreEntry& entry) {
  // Both parts must match: a caller of that name with a real score is no placeholder.
  return entry.name == kPlaceholderName && entry.scoreValue == 0;
}

bool IsPlaceholderHigh(const std::string& name, const std::string& scoreText) {
  // A period that ended with nobody in its top ten hands on its first
  // place, the placeholder.
  return (name == kNewGameName || name == kPlaceholderName) && TextValue(scoreText) == 0;
}
