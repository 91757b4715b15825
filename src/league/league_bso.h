// Handing files to a Binkley-style outbound (BSO), as binkd and its kin read
// it: a flow file per destination names the files to send, one per line,
// "^" before a path meaning "delete after sending"; a busy flag (.bsy) beside
// it says that someone is changing it or is in a session with that node.
#pragma once

#include <string>

#include "league/league_settings.h"

enum class Flavour { kNormal, kHold };

// Where the flow file and busy flag of a destination are, without the
// extension: "OUT/0099000a" for 153/10 in the outbound's zone,
// "OUT.002/..." for another zone, "OUT/0099000a.pnt/00000002" for a point.
std::string FlowBase(const std::string& outbound, int outboundZone, const FidoAddress& to);

enum class HandOverStatus { kDone, kBusy, kFailed };

// Writes the file complete beside the flow file under a temporary name,
// renames it into place and names it in the flow file with "^", holding the
// busy flag while it changes the flow file and removing it after. A flow
// file that already names the file is left as it is. kBusy (nothing done)
// while another holds the flag.
HandOverStatus HandOverFile(const std::string& outbound, int outboundZone, const FidoAddress& to, Flavour flavour,
                            const std::string& fileName, const std::string& contents, std::string* err);
