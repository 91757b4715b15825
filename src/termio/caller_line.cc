#include "termio/caller_line.h"

#include <string>

#include "devlib/idle.h"
#include "devlib/key_path.h"
#include "devlib/serial.h"
#include "records/caller_info.h"
#include "records/kit_state.h"
#include "records/session_end.h"
#include "termio/charset.h"
#include "termio/status_line.h"

namespace {

// Caller bytes read ahead of the ring, and what the last key was.
struct ReadAhead {
  std::string kept;
  size_t keptAt = 0;
  // The probe gave up waiting: the answer may still come, and must not become keys.
  bool lateAnswerPossible = false;
  // The last key taken was a CR: an LF or NUL right after it is the rest of
  // the same Enter.
  bool afterCr = false;
};

ReadAhead ahead;

// Enter in every form a board or a client may pass it on (CR, LF, CR LF, CR
// NUL) as one CR; -1 for the byte that is the rest of an Enter.
KEY_PATH int OneEnter(int key) {
  const bool rest = ahead.afterCr && (key == '\n' || key == '\0');
  ahead.afterCr = key == '\r';
  if (rest) return -1;
  return key == '\n' ? '\r' : key;
}

// The caller's next byte: those read ahead of the ring, then the ring's.
KEY_PATH int NextCallerByte() {
  uint8_t early = 0;
  if (TakeReadAheadByte(&early)) return early;
  int waiting = 0, result = 0;
  ComRxCount(CallerPort(), waiting, result);
  inputState.hangUpFlag = result;
  if (result != kComOk || waiting < 1) return -1;
  const std::string byte = ComReadString(CallerPort(), 1, result);
  return byte.empty() ? -1 : static_cast<uint8_t>(byte[0]);
}

}  // namespace

KEY_PATH int CallerPort() { return static_cast<int>(callerInfo.commPort); }

KEY_PATH void CarrierPresent(int& present) {
  if (LocalMode()) {
    present = 1;
    return;
  }
  int dcd = 0, ri = 0, dsr = 0, cts = 0, deltaDcd = 0, trailingRi = 0, deltaDsr = 0,
      deltaCts = 0, result = 0;
  ComModemBits(CallerPort(), dcd, ri, dsr, cts, deltaDcd, trailingRi, deltaDsr, deltaCts, result);
  present = (result == kComOk && dcd != 0) ? 1 : 0;
}

void CarrierLost() {
  LocalColour(12, 0);
  LocalPrint("", 1);
  LocalPrint("Carrier Dropped...", 1);
  inputState.hangUpFlag = 1;
  callerInfo.rate = 1;
  EndSession();
}

KEY_PATH void CheckCarrier() {
  int present = 0;
  CarrierPresent(present);
  if (!present) CarrierLost();
  inputState.hangUpFlag = 0;
}

KEY_PATH void RemoteWaiting(int& count) {
  count = 0;
  if (LocalMode()) {
    // No line to lose, but the board's SIGHUP or SIGTERM still ends the
    // session, as it does a caller's.
    if (HangupSignalled()) CarrierLost();
    return;
  }
  // The look for keys reads the line first, so a caller who has gone is
  // found by the carrier test right after it.
  int waiting = 0, result = 0;
  ComRxCount(CallerPort(), waiting, result);
  CheckCarrier();
  inputState.hangUpFlag = result;
  if (result == kComOk) count = waiting + static_cast<int>(ReadAheadCount());
}

namespace {

// In UTF-8 a key may take several bytes; the bytes of one that has not
// arrived whole are taken into the decoder, so nothing is left waiting that
// gives no key. The carrier has been tested.
KEY_PATH void TakeRemoteChar(std::string& key) {
  for (;;) {
    const int byte = NextCallerByte();
    if (byte < 0) return;
    const int c = OneEnter(DecodeCallerByte(static_cast<uint8_t>(byte)));
    if (c >= 0) {
      key.assign(1, static_cast<char>(c));
      return;
    }
  }
}

}  // namespace

void ReadRemoteChar(std::string& key) {
  if (LocalMode()) return;
  CheckCarrier();
  TakeRemoteChar(key);
}

KEY_PATH std::string RemoteKey(bool take) {
  std::string key;
  int count = 0;
  RemoteWaiting(count);
  if (take && count > 0) TakeRemoteChar(key);
  return key;
}

std::string TakeWaitingBytes() {
  int waiting = 0, result = 0;
  ComRxCount(CallerPort(), waiting, result);
  if (result != kComOk || waiting < 1) return "";
  return ComReadString(CallerPort(), waiting, result);
}

void DropEarlyInput() {
  if (LocalMode()) return;
  ComServicePump();
  int result = 0;
  ComFlushRx(CallerPort(), result);
  ahead = ReadAhead{};
}

void KeepReadAhead(const std::string& bytes, bool lateAnswerPossible) {
  ahead.kept = bytes;
  ahead.keptAt = 0;
  ahead.lateAnswerPossible = lateAnswerPossible;
}

KEY_PATH bool TakeReadAheadByte(uint8_t* byte) {
  if (ahead.keptAt >= ahead.kept.size() && ahead.lateAnswerPossible) {
    ahead.kept = TakeWaitingBytes();
    ahead.keptAt = 0;
    int column = 0;
    if (CutCursorReport(ahead.kept, &column)) ahead.lateAnswerPossible = false;
  }
  if (ahead.keptAt >= ahead.kept.size()) return false;
  *byte = static_cast<uint8_t>(ahead.kept[ahead.keptAt++]);
  if (ahead.keptAt == ahead.kept.size()) {
    ahead.kept.clear();
    ahead.keptAt = 0;
  }
  return true;
}

KEY_PATH size_t ReadAheadCount() { return ahead.kept.size() - ahead.keptAt; }

void CallerLineResetForTests() {
  ahead = ReadAhead{};
}
