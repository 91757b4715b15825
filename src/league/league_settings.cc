#include "league/league_settings.h"

#include <cctype>
#include <cstdlib>

#include "devlib/text.h"
#include "league/league_keys.h"

namespace {

constexpr size_t kNameMax = 16;
constexpr size_t kBoardMax = 40;

// Reads digits from *pos on and steps over the separator `end`; '\0' asks for none and leaves the
// rest to the caller. At most six digits are taken, so the value cannot overflow: 70000 is read
// whole and fails the limit of 65535, while 99999999 stops after six digits and fails on the
// separator.
bool ParseNumber(const std::string& text, size_t* pos, char end, int* out) {
  size_t start = *pos;
  long value = 0;
  while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos])) && *pos - start < 6)
    value = value * 10 + (text[(*pos)++] - '0');
  if (*pos == start) return false;
  if (end != '\0' && (*pos >= text.size() || text[*pos] != end)) return false;
  if (end != '\0') ++*pos;
  *out = static_cast<int>(value);
  return value <= 65535;
}

// The name becomes part of packet file names, where '_' parts the fields and '/' would part
// directories; neither is allowed here.
bool ValidLeagueName(const std::string& name) {
  if (name.empty() || name.size() > kNameMax) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// The length is counted in bytes, so a UTF-8 letter of two bytes counts twice. Reading them as
// unsigned keeps bytes from 0x80 up from looking negative and failing as controls.
bool ValidBoardName(const std::string& name) {
  if (name.empty() || name.size() > kBoardMax) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "ADDRESS PUBLICKEY NAME", the name being the rest of the line.
bool ParseMember(const std::string& value, LeagueMember* member, std::string* err) {
  size_t a = value.find(' ');
  if (a == std::string::npos) {
    *err = "a member line is ADDRESS PUBLICKEY NAME";
    return false;
  }
  size_t b = value.find_first_not_of(' ', a);
  size_t c = b == std::string::npos ? std::string::npos : value.find(' ', b);
  if (c == std::string::npos) {
    *err = "a member line is ADDRESS PUBLICKEY NAME";
    return false;
  }
  if (!ParseFidoAddress(value.substr(0, a), &member->address, err)) return false;
  member->publicKey = value.substr(b, c - b);
  member->board = Trim(value.substr(c));
  if (member->publicKey.size() != 44) {
    *err = "the public key of " + value.substr(0, a) + " is not the 44 characters --league-key prints";
    return false;
  }
  std::string keyBytes;
  if (!PublicKeyFromText(member->publicKey, &keyBytes)) {
    *err = "the public key of " + value.substr(0, a) +
           " is not 32 bytes in standard base64 (A-Z, a-z, 0-9, + and /, ending in =) as --league-key prints it";
    return false;
  }
  if (!ValidBoardName(member->board)) {
    *err = "the board name of " + value.substr(0, a) + " must be 1 to 40 printable characters";
    return false;
  }
  return true;
}

}  // namespace

bool ParseFidoAddress(const std::string& text, FidoAddress* address, std::string* err) {
  FidoAddress a;
  size_t pos = 0;
  bool ok = ParseNumber(text, &pos, ':', &a.zone) && ParseNumber(text, &pos, '/', &a.net);
  if (ok) {
    // A '.' after the net decides the form, so "1:153/7." is read as one with a point and fails
    // for want of its digits.
    size_t dot = text.find('.', pos);
    if (dot == std::string::npos) {
      ok = ParseNumber(text, &pos, '\0', &a.node) && pos == text.size();
    } else {
      ok = ParseNumber(text, &pos, '.', &a.node) && ParseNumber(text, &pos, '\0', &a.point) && pos == text.size();
    }
  }
  // Zone 0 is refused; net, node and point may be 0. The caller's address is not touched on
  // failure.
  if (!ok || a.zone == 0) {
    *err = "\"" + text + "\" is no FidoNet address (zone:net/node or zone:net/node.point)";
    return false;
  }
  *address = a;
  return true;
}

std::string AddressText(const FidoAddress& a) {
  std::string s = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  // "1:153/7.0" is therefore written back as "1:153/7", which means the same address.
  if (a.point != 0) s += "." + std::to_string(a.point);
  return s;
}

// Points into members, so the result does not outlast a change to that list. Null when the address
// is not there.
const LeagueMember* LeagueSettings::FindMember(const FidoAddress& a) const {
  for (const LeagueMember& m : members)
    if (m.address == a) return &m;
  return nullptr;
}

bool SetLeagueValue(LeagueSettings* s, const std::string& rawKey, const std::string& rawValue, std::string* err) {
  const std::string key = Lower(Trim(rawKey));
  const std::string value = Trim(rawValue);
  std::string why;
  bool ok = true;
  // Set even when the key or value turns out bad, since the section was given all the same.
  s->present = true;
  if (key == "name") {
    ok = ValidLeagueName(value);
    if (ok) s->name = value;
    why = "the league's name is letters, digits and '-', at most 16";
  } else if (key == "address") {
    ok = ParseFidoAddress(value, &s->address, &why);
    // Once true it stays so: a later bad address leaves the earlier good one in force.
    s->haveAddress = s->haveAddress || ok;
  } else if (key == "coordinator") {
    ok = ParseFidoAddress(value, &s->coordinator, &why);
    s->haveCoordinator = s->haveCoordinator || ok;
  } else if (key == "board") {
    ok = ValidBoardName(value);
    if (ok) s->board = value;
    why = "the board's name must be 1 to 40 printable characters";
  } else if (key == "outbound" || key == "inbound" || key == "key") {
    ok = !value.empty();
    why = "an empty path";
    if (ok && key == "outbound") s->outbound = value;
    if (ok && key == "inbound") s->inbound.push_back(value);
    if (ok && key == "key") s->keyPath = value;
  } else if (key == "member") {
    LeagueMember m;
    ok = ParseMember(value, &m, &why);
    // Keeps addresses unique in the roster, so that an address stands for one public key.
    if (ok && s->FindMember(m.address)) {
      ok = false;
      why = AddressText(m.address) + " is in the roster twice";
    }
    if (ok) s->members.push_back(m);
  } else {
    *err = "unknown key " + Trim(rawKey) + " in [league]";
    return false;
  }
  // Some branches fill why before the outcome is known; it reaches err just on failure.
  if (!ok) *err = why;
  return ok;
}

std::vector<std::string> LeagueSettingsProblems(const LeagueSettings& s) {
  std::vector<std::string> out;
  if (s.name.empty()) out.push_back("[league] has no name");
  if (!s.haveAddress) out.push_back("[league] has no address");
  if (s.board.empty()) out.push_back("[league] has no board");
  if (!s.haveCoordinator) out.push_back("[league] has no coordinator");
  if (s.outbound.empty()) out.push_back("[league] has no outbound");
  if (s.inbound.empty()) out.push_back("[league] has no inbound");
  // Skipped without a coordinator, which is already reported above.
  if (s.haveCoordinator && !s.FindMember(s.coordinator))
    out.push_back("[league]: the coordinator " + AddressText(s.coordinator) + " is not in the roster (member = ...)");
  return out;
}
