// Colour-code output: every visible character goes to the caller (ANSI or
// plain) and to window 1 of the local screen.
#pragma once

#include <string>

void PrintText(const std::string& text, int lineEnds);
void PrintMessage(const std::string& text, int bell, int lineEnds, int colour);
void NewLines(int count);
void WriteCoded(const std::string& text);
void SendRemote(const std::string& text);
void SetColour(std::string& sequence, int foreground, int background);
std::string AnsiColourSequence(int foreground, int background);
int IndentWidth();
void Bell();
