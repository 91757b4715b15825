// Logging a sysop in at the console (the LOCAL option).
#pragma once

void LocalLogin();
