// The league's settings: the [league] section of the settings file as typed
// fields, and the FidoNet addresses they are made of.
#pragma once

#include <string>
#include <vector>

struct FidoAddress {
  int zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const FidoAddress&) const = default;
  auto operator<=>(const FidoAddress&) const = default;
};

// "zone:net/node" or "zone:net/node.point"; false (with err) otherwise.
bool ParseFidoAddress(const std::string& text, FidoAddress* address, std::string* err);
// "1:153/7" or "1:153/7.2".
std::string AddressText(const FidoAddress& address);

struct LeagueMember {
  FidoAddress address;
  std::string publicKey;  // base64, as --league-key prints it
  std::string board;
};

struct LeagueSettings {
  bool present = false;  // a [league] section was given
  std::string name;
  FidoAddress address;
  bool haveAddress = false;
  std::string board;
  FidoAddress coordinator;
  bool haveCoordinator = false;
  std::string outbound;
  std::vector<std::string> inbound;
  std::string keyPath = "ZEDEZU.KEY";
  std::vector<LeagueMember> members;

  bool IsCoordinator() const { return haveCoordinator && haveAddress && address == coordinator; }
  const LeagueMember* FindMember(const FidoAddress& a) const;
};

// Takes one `key = value` of the section (keys in any case); false (with
// err, the reason) for an unknown key or a bad value, which is then not
// taken. Repeatable keys (inbound, member) add to their list.
bool SetLeagueValue(LeagueSettings* settings, const std::string& key, const std::string& value, std::string* err);

// What a league needs beyond the single values: a name, an address, a board
// name, a coordinator, an outbound and an inbound, the coordinator in the
// roster. One line per thing missing; none when the league can run.
std::vector<std::string> LeagueSettingsProblems(const LeagueSettings& settings);
