// Colour-code output: every visible character goes to the caller (ANSI or
// plain) and to window 1 of the local screen.
#pragma once

#include <string>

// A value of PrintMessage's bell: ring after the text.
constexpr int kRingBell = 1;

// Whom the output calls while it prints, bound by the layers above for a
// session (termio/output_hooks.h); what is left unbound is not called.
struct OutputHooks {
  // The value of a macro span "@NAME@" of a coded text ("" for none).
  std::string (*expandMacro)(const std::string& span) = nullptr;
  // Before every PrintMessage: the caller's time and its warnings. True when
  // it printed, so that the message's own colours are set again after it.
  bool (*beforeMessage)() = nullptr;
  // At each look at a caller's line that takes nothing while a piece waits
  // for room: what stays live meanwhile besides the inactivity limit (the
  // end of the caller's time, the sysop's keys). Returns the monotonic moment
  // of its next look.
  double (*whileStalled)() = nullptr;
};

void SetOutputHooks(const OutputHooks& hooks);

// Writes the text with its colour codes and macros (WriteCoded), at the
// pending indent, then lineEnds line ends.
void PrintText(const std::string& text, int lineEnds);
// As PrintText, in the colour (a PC text colour, 0-15) on the current
// background, after the caller's time warnings; bell kRingBell rings after it.
void PrintMessage(const std::string& text, int bell, int lineEnds, int colour);
// PrintMessage without the hook before it: for what that hook prints itself.
void PrintUnhooked(const std::string& text, int bell, int lineEnds, int colour);
// count line ends on both sides, counted towards the More prompt's page.
void NewLines(int count);
// The text on both sides: "@Xbf" colour codes (hex background, foreground),
// "@Xb", "@Xi", "@Xn" blink, inverse, normal, "@@" nothing, "@NAME@" macros.
void WriteCoded(const std::string& text);
// Bytes for the caller alone, in the caller's character set, after the
// carrier test; nothing in local mode.
void SendRemote(const std::string& text);
// Sets the colours locally and in outputState; sequence: what the caller needs
// for them ("" without ANSI). A foreground of -5 leaves everything as it is.
void SetColour(std::string& sequence, int foreground, int background);
// ESC [ bright ; 3f ; 4b m for PC colours: foreground 0-15, background 0-7.
std::string AnsiColourSequence(int foreground, int background);
// The blanks from the cursor to the pending indent column (0 when past it).
int IndentWidth();
// The caller's bell, and the sysop's speaker when the page bell is on.
void Bell();
