// The listeners every run of the door registers with the score store: the
// web files (and the league's standings on them), and the league's queue,
// which takes each scored game of a run with a league set up.
#pragma once

// Registers them (again: a second call changes nothing).
void FollowScoreChanges();
