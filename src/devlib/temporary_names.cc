#include "devlib/temporary_names.h"

bool IsTemporaryFor(const std::string& entry, const std::string& base) {
  const size_t mark = sizeof kTempMark - 1;
  if (entry.size() < 2 + mark + kTempLetters || entry[0] != '.') return false;
  size_t letters = entry.size() - kTempLetters;
  if (entry.compare(letters - mark, mark, kTempMark) != 0) return false;
  for (size_t i = letters; i < entry.size(); ++i) {
    char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  std::string of = entry.substr(1, letters - mark - 1);
  return !of.empty() && (base.empty() || of == base);
}
