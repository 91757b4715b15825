// Screen windows with an optional ANSI interpreter, writing into video memory.
// Window numbers are 1 and 2; coordinates given and returned are 1-based
// absolute screen positions. Every operation stores its result code in the
// last argument: 0 success, -1 bad window number, -10 page above 3, -11 the
// window is not defined.
#pragma once

#include <string>

constexpr int kWinOk = 0;
constexpr int kWinBadWindow = -1;
constexpr int kWinBadPage = -10;
constexpr int kWinUndefined = -11;

void WinDefine(int window, int page, int top, int left, int bottom, int right, int& result);
void WinSetVideoSegment(int window, int segment, int& result);
void WinAnsiOn(int window, int& result);
void WinAnsiOff(int window, int& result);
void WinWrapOn(int window, int& result);
void WinWrapOff(int window, int& result);
void WinWrite(int window, const std::string& text, int& result);
void WinGetCursor(int window, int& row, int& col, int& result);
void WinSetCursor(int window, int row, int col, int& result);
void WinClear(int window, int& result);
void WinSetAttribute(int window, int attribute, int& result);
// The current attribute of a window (7 when undefined or bad).
int WinGetAttribute(int window);

// Bell modes for BEL: the BIOS teletype bell, the two-tone beep (initial),
// or silence. On Linux both sounding modes ring the terminal bell.
enum class Sound { kBios, kTwoTone, kSilent };
void SoundMode(Sound mode);
// Sounds the bell in the current mode.
void SoundBell();

// Forgets both windows (tests start from an undefined state).
void WinResetAll();
