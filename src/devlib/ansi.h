// The grammar of the ANSI sequences the local windows understand: what each
// final character of ESC "[" ... does, and how one "m" parameter changes a
// PC text attribute.
#pragma once

#include <array>
#include <cstdint>

enum class AnsiAction : uint8_t {
  kDisplay,      // not a command: the final character is shown as text
  kUp,           // A
  kDown,         // B
  kRight,        // C
  kLeft,         // D
  kPosition,     // H f
  kSave,         // s
  kRestore,      // u
  kClear,        // J (only with parameter 2)
  kEraseToEnd,   // K
  kWrapOn,       // h (only with parameter 7)
  kWrapOff,      // l
  kAttributes,   // m
};

namespace ansi_detail {
constexpr std::array<AnsiAction, 256> BuildFinalTable() {
  std::array<AnsiAction, 256> t{};
  for (auto& a : t) a = AnsiAction::kDisplay;
  t['A'] = AnsiAction::kUp;
  t['B'] = AnsiAction::kDown;
  t['C'] = AnsiAction::kRight;
  t['D'] = AnsiAction::kLeft;
  t['H'] = AnsiAction::kPosition;
  t['f'] = AnsiAction::kPosition;
  t['s'] = AnsiAction::kSave;
  t['u'] = AnsiAction::kRestore;
  t['J'] = AnsiAction::kClear;
  t['K'] = AnsiAction::kEraseToEnd;
  t['h'] = AnsiAction::kWrapOn;
  t['l'] = AnsiAction::kWrapOff;
  t['m'] = AnsiAction::kAttributes;
  return t;
}
}  // namespace ansi_detail

inline constexpr std::array<AnsiAction, 256> kAnsiFinal = ansi_detail::BuildFinalTable();

inline AnsiAction AnsiFinalAction(uint8_t c) { return kAnsiFinal[c]; }

// ANSI colour 0..7 (black red green yellow blue magenta cyan white) as the
// PC colour number (black blue green cyan red magenta brown grey).
inline constexpr uint8_t kAnsiToPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The map is its own inverse: a PC colour 0..7 as the ANSI (and curses)
// colour number.
inline constexpr int PcToAnsiColour(int pcColour) { return kAnsiToPcColour[pcColour & 7]; }

// Parameters kept per sequence; further ones overwrite the last.
constexpr int kAnsiMaxParams = 10;
// A parameter stops growing here (every use clamps far below it).
constexpr int kAnsiParamCeiling = 9999;

// One "m" parameter applied to an attribute; values with no meaning leave it.
constexpr uint8_t AnsiApplyAttribute(uint8_t a, int p) {
  switch (p) {
    case 0: return 0x07;
    case 1: return static_cast<uint8_t>(a | 0x08);
    case 2: return static_cast<uint8_t>(a & ~0x08);
    case 4: return static_cast<uint8_t>((a & ~0x07) | 0x01);
    case 5: return static_cast<uint8_t>(a | 0x80);
    case 7: return static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    case 8: return 0x00;
    default: break;
  }
  if (p >= 30 && p <= 37) return static_cast<uint8_t>((a & ~0x07) | kAnsiToPcColour[p - 30]);
  if (p >= 40 && p <= 47) return static_cast<uint8_t>((a & ~0x70) | (kAnsiToPcColour[p - 40] << 4));
  return a;
}
