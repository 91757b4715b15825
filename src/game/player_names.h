// A caller's name as the sysop's tools take it from the command line and
// find it in the score records and the league's results: the same name the
// door would keep for that caller.
#pragma once

#include <string>

// A command-line word (UTF-8, or CP437 bytes when it is not UTF-8) as the
// door keeps a name: CP437, a letter CP437 lacks as its plain letter (as for
// a caller who types it), blanks trimmed, in capitals as the local log-in
// stores a name, at most the 40 characters the door keeps. False with err
// (the character or the length named) when the door could keep no such name.
bool NameFromArgument(const std::string& word, std::string* name, std::string* err);

// Two CP437 names compared without regard to case (the accented letters
// CP437 has in both cases too) or to blanks around them.
bool SameName(const std::string& a, const std::string& b);

// The name a result carries in the league: UTF-8, at most 33 characters.
std::string LeagueName(const std::string& cp437);
// Whether a league result's name (UTF-8) is the CP437 name, as SameName
// compares.
bool IsLeagueName(const std::string& utf8, const std::string& cp437);
// A league name in capitals, as the coordinator keeps a name it bars.
std::string LeagueNameKey(const std::string& utf8);
