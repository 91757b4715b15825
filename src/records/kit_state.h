// The output and input state of the kit, one instance each for the run.
#pragma once

#include <string>

struct OutputState {
  double currentForeground = 7;
  double currentBackground = 0;
  double indentColumn = 0;  // pending indent for the next print; 0 = none
  double lineCount = 0;     // line ends since the last reset
  double lastWarning = 0;   // 0, 5, 3, 1, or 99 once the time is up
  bool plainText = false;   // the caller reads plain lines (termio/plain_text.h)
  int plainColumn = 0;      // characters on the plain caller's current line
};

struct InputState {
  std::string inputBuffer;
  std::string allowedKeys;  // default allKeys
  std::string allKeys;      // the characters 1..255
  double inputColour = 11;
  double upperCaseInput = 0;
  double noLineEndOnce = 0;
  double keyboardTimeout = 300;  // seconds
  double hangUpFlag = 0;
  bool localEcho = true;
  std::string echoMask;     // empty: keys are echoed as typed
  bool sysopTerminalLossNoted = false;  // the loss of the sysop's terminal is in the log
};

extern OutputState outputState;
extern InputState inputState;
