#include "termio/input.h"

#include <string>

#include "devlib/idle.h"
#include "devlib/text.h"
#include "records/kit_state.h"
#include "termio/chat.h"
#include "termio/key_wait.h"
#include "termio/output.h"
#include "termio/status_line.h"

namespace {

constexpr char kBackspace = 8;

// The prompt and the echo colour, as a fresh input and a resumed one show them.
void ShowPrompt(const std::string& prompt, int lineEnds, int colour) {
  PrintMessage(prompt, 0, 0, colour);
  if (lineEnds > 0) NewLines(lineEnds);
  int echo = static_cast<int>(inputState.inputColour);
  // Sets the echo colour on both sides; the buffer itself follows as typed.
  PrintMessage("", 0, 0, echo);
  std::string sequence;
  int background = static_cast<int>(outputState.currentBackground);
  SetColour(sequence, echo, background);
  LocalColour(echo, background);
  SendRemote(sequence);
  if (!inputState.inputBuffer.empty()) EchoKey(inputState.inputBuffer);
}

}  // namespace

void EchoKey(const std::string& key) {
  std::string shown = key;
  if (!inputState.echoMask.empty()) shown.assign(key.size(), inputState.echoMask[0]);
  if (inputState.localEcho) LocalPrint(shown, 0);
  SendRemote(shown);
}

void EraseLastChar(std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  const std::string erase = "\b \b";
  LocalPrint(erase, 0);
  SendRemote(erase);
}

namespace {

// The sysop's chat keys: F10 starts a chat, the end key ends it. True when
// the input ends with the chat.
bool ChatKey(const std::string& key, ChatState& chat, int& maxLength, bool chatCall,
             const std::string& prompt, int lineEnds, int colour) {
  if (!chat.active && key[0] == '\0') {
    ChatStart(chat, maxLength);
    return false;
  }
  ChatEnd(chat, maxLength);
  if (chatCall) return true;
  outputState.lineCount = 0;
  ShowPrompt(prompt, lineEnds, colour);
  return false;
}

// One key of the line being typed; true when it ends the input. A key that
// goes into the line moves the inactivity deadline on.
bool EditLine(const WaitedKey& got, const ChatState& chat, int maxLength, double& deadline) {
  const std::string& key = got.key;
  const char c = key[0];
  if (c == kEnter) {
    if (!chat.active) return true;
    inputState.inputBuffer.clear();
    outputState.lineCount -= 1;
    NewLines(1);
    return false;
  }
  if (c == kBackspace) {
    EraseLastChar(inputState.inputBuffer);
    return false;
  }
  if (inputState.allowedKeys.find(c) == std::string::npos) return false;
  if (maxLength == kSingleKey) {
    inputState.inputBuffer = key;
    EchoKey(key);
    return true;
  }
  if (maxLength > 0 && static_cast<int>(inputState.inputBuffer.size()) >= maxLength) return false;

  inputState.inputBuffer += key;
  if (chat.active) {
    std::string sequence;
    int foreground = got.fromSysop ? 10 : static_cast<int>(inputState.inputColour);
    SetColour(sequence, foreground, static_cast<int>(outputState.currentBackground));
    SendRemote(sequence);
  }
  deadline = FullAllowance();
  EchoKey(key);
  return false;
}

}  // namespace

void GetInput(const std::string& prompt, int lineEnds, int maxLength, int colour) {
  const bool chatCall = lineEnds == kChatLineEnds;
  ChatState chat;
  if (chatCall) {
    ChatStart(chat, maxLength);
  } else {
    inputState.inputBuffer.clear();
    outputState.lineCount = 0;
    ShowPrompt(prompt, lineEnds, colour);
  }

  // Inactivity runs on the monotonic clock, so midnight or a clock change
  // neither fires nor freezes it.
  double deadline = FullAllowance();
  // A line input lets the sysop's function keys and chat run while it waits,
  // and ends the session at the keyboard limit.
  KeyWaitLive live;
  live.sysopKeys = true;
  live.inactivity = &deadline;
  live.chat = &chat;
  for (;;) {
    const WaitedKey got = WaitForKey(kNoDeadline, live);
    if (got.chatKey) {
      if (ChatKey(got.key, chat, maxLength, chatCall, prompt, lineEnds, colour)) return;
      continue;
    }
    if (EditLine(got, chat, maxLength, deadline)) break;
  }

  if (inputState.upperCaseInput == 1) inputState.inputBuffer = UpperCase(inputState.inputBuffer);
  if (inputState.noLineEndOnce == 0) {
    NewLines(1);
  } else {
    inputState.noLineEndOnce = 0;
  }
}
