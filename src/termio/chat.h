// Sysop chat, a mode of GetInput: the state one interrupted input keeps while
// the sysop and the caller talk, and the steps that start, wrap and end it.
#pragma once

#include <string>

struct ChatState {
  bool active = false;
  double startSecond = 0;      // INT(seconds since midnight) when it began
  std::string savedBuffer;     // the interrupted input's buffer
  std::string savedAllowed;    // and its allowed keys
  int savedMaxLength = 0;      // and its length limit
  bool wrappedAtColumn = false;  // the wrap already ran at this column-79 stop
};

// The local key that ends a chat.
constexpr char kChatEndKey = 27;
// The column where a chat line is wrapped by word.
constexpr int kChatWrapColumn = 79;

// Announces the chat, greets the caller and swaps the input's limits for the
// chat's: maxLength becomes 0 and every key is allowed.
void ChatStart(ChatState& chat, int& maxLength);
// Moves the partial word at the end of the chat line to a new line.
void ChatWordWrap();
// Announces the end, gives the chat's minutes back and restores the
// interrupted input's buffer, limit and allowed keys.
void ChatEnd(ChatState& chat, int& maxLength);
