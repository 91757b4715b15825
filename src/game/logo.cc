#include "game/logo.h"

#include <array>
#include <string>

#include "devlib/cp437.h"

namespace {

// The logo is drawn with stand-in letters and translated to CP437 once:
// '#' full block, '^' upper half, '_' lower half, '%' shading.
std::string Glyphs(const std::string& art) {
  std::string out;
  out.reserve(art.size());
  for (char c : art) {
    switch (c) {
      case '#': out.push_back(cp437::kFullBlock); break;
      case '^': out.push_back(cp437::kUpperHalfBlock); break;
      case '_': out.push_back(cp437::kLowerHalfBlock); break;
      case '%': out.push_back(cp437::kMediumShade); break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

// "QOR*" in half-block letters over a wide ZAN plate with a shaded base.
// Columns 4-36 on rows 1-2, 6-29 on rows 3-5 ("Door" in 33-36 on row 5),
// 6-36 on rows 6-7.
const std::array<std::string, kGameLogoRows>& Rows() {
  static const std::array<std::string, kGameLogoRows> rows = {
      Glyphs("   _^^^_ _^^^_ #^^^_  ^_#_^  %%%%%%%"),
      Glyphs("   ^__^_ ^___^ #^^__  _^#^_  %%%%%%%"),
      Glyphs("     %^^^^##  _#^#_  ##_  ##%"),
      Glyphs("     % __^^  ##___## ## ^_##%"),
      Glyphs("     %##____ ##   ## ##   ##%   Door"),
      Glyphs("     ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"),
      Glyphs("     %%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%"),
  };
  return rows;
}

}  // namespace

const std::string& GameLogoRow(int row) {
  static const std::string empty;
  if (row < 1 || row > kGameLogoRows) return empty;
  return Rows()[static_cast<size_t>(row - 1)];
}

std::string FrameTopRow() {
  return cp437::kFullBlock + std::string(77, cp437::kUpperHalfBlock) + cp437::kFullBlock;
}

std::string FrameBottomRow() {
  return cp437::kFullBlock + std::string(77, cp437::kLowerHalfBlock) + cp437::kFullBlock;
}
