// Moving a file to a name of its own, also onto another file system: what a
// mailer does with a file it takes from a folder it does not own.
#pragma once

#include <string>

// Moves the regular file `from` to `to`, which must not exist yet (it is
// never replaced). Within one file system a rename; across file systems
// (EXDEV) a copy made durable (file and folder) before `from` is removed.
// False with err when it could not be done: then `from` is where it was and
// no copy is left at `to`.
bool MoveFileTo(const std::string& from, const std::string& to, std::string* err);
