// The CP437 block and box-drawing characters the door's screens are drawn
// with, by name. Texts keep them as single bytes, as a PC would.
#pragma once

namespace cp437 {

constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalfBlock = '\xDF';
constexpr char kLowerHalfBlock = '\xDC';
constexpr char kLightShade = '\xB0';
constexpr char kMediumShade = '\xB1';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleBottomLeft = '\xC8';
constexpr char kDoubleBottomRight = '\xBC';

}  // namespace cp437
