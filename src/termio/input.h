// Line input: a prompt, the line the caller (or the sysop) types into it with
// the echo, and the sysop's chat, which interrupts it. The wait itself, with
// the time checks and the sysop's keys, is key_wait.h's.
#pragma once

#include <string>

// maxLength of an input of one key, taken without Enter.
constexpr int kSingleKey = -1;
// lineEnds that make GetInput the sysop's chat alone, with no prompt.
constexpr int kChatLineEnds = 5;

// Shows the prompt in the colour, then lineEnds line ends, and reads a line
// into inputState.inputBuffer (Enter ends it) of at most maxLength keys (0: no
// limit; kSingleKey: the first allowed key ends it) from inputState.allowedKeys,
// echoed in inputState.inputColour; a line end follows unless
// inputState.noLineEndOnce asked for none.
void GetInput(const std::string& prompt, int lineEnds, int maxLength, int colour);
// Shows a key on both sides (as inputState.echoMask hides it, locally only
// with inputState.localEcho).
void EchoKey(const std::string& key);
// Takes the last character off the text and off both screens.
void EraseLastChar(std::string& text);
