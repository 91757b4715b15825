// The set-up check's part for the league: the [league] section, its folders,
// the key file and the roster.
#pragma once

#include "door/setup_check.h"
#include "game/settings_file.h"

// Nothing when the settings (read from `settingsFile`) hold no [league]
// section. A league that cannot run is a warning: the door itself runs
// without it.
void CheckLeagueSetup(const Settings& read, const std::string& settingsFile, SetupReport* report);
