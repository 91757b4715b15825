// Several files replaced as one change: a reader after a crash finds either
// all of the old files or all of the new ones.
//
// Every new file is first written in full to a temporary file beside its
// target. A small redo record naming them is then put in place (atomically),
// the temporary files are renamed over their targets, and the record is
// removed. A process killed before the record is in place leaves the old set
// (its temporary files are leftovers for the next writer to remove); killed
// after, it leaves a record that ReplayFileSet carries out. Both run under a
// lock that the callers share.
#pragma once

#include <string>
#include <utility>
#include <vector>

using FileContents = std::vector<std::pair<std::string, std::string>>;

// Replaces the files (name, contents) as one change, with the redo record
// `redoName` beside them. On failure (err says which file and why) no file
// has changed.
bool ReplaceFileSet(const FileContents& files, const std::string& redoName, std::string* err);

// Creates a set of files that a reader takes as there only when its last
// file (the marker) is: the others are put in place first, and only then the
// marker. On failure no marker has been put in place (files before it may
// have been). For a set that is made afresh, where "not there" means "make
// it again".
bool CreateFileSet(const FileContents& files, std::string* err);

// Completes the change a redo record left behind, then removes the record.
// Only the names in `names` are touched. *replayed tells whether there was
// one; false (with err) for a record that could not be read or carried out.
// A record whose renames did not all succeed stays, with the temporary files
// still to be renamed, so that the next replay tries them again.
bool ReplayFileSet(const std::string& redoName, const std::vector<std::string>& names, bool* replayed,
                   std::string* err);
