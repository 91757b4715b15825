// The names of the temporary files a replacement writes beside its target:
// what marks them, and how to tell one (a killed write's leftover) in a
// listing. Needs nothing else of the device layer, so the directory glance
// can ask it below the files.
#pragma once

#include <cstddef>
#include <string>

// What a temporary file carries between the target's name and mkostemp's
// six letters: ".ZANBULL.TXT.zedezu-Ab3dE9".
inline constexpr char kTempMark[] = ".zedezu-";
inline constexpr size_t kTempLetters = 6;

// True for a temporary file name that a replacement of `base` makes (any
// base when it is empty).
bool IsTemporaryFor(const std::string& entry, const std::string& base);
