// One listing of the working directory standing for the many that a step of
// the door (its start, the record of a result) would make: while a glance is
// open, a name that is not there as spelled is looked for among other
// spellings only when the directory held one at the glance's listing, the
// sweep for killed writes' temporary files runs only when it held one, and
// a name pattern whose existence is asked is first tried on the names the
// step has already found there.
//
// The listing is summed up, not kept: the upper-cased names set bits in a
// fixed table (mapped with the rest of the glance when it opens and given
// back when it closes), so the door's
// memory stays the same however many nodes' files share the directory. A
// name whose bits are all set is looked for by a listing, as without a
// glance. What another process names in another spelling while a glance is
// open is not seen; the door's own files are made as spelled, and a glance
// lasts for one step.
#pragma once

#include <string>

// Opens the glance (nothing is listed until a lookup needs it); a glance
// already open stays the one. EndDirectoryGlance closes it.
void BeginDirectoryGlance();
void EndDirectoryGlance();

// A glance for the life of the object, unless one is already open.
class DirectoryGlanceScope {
 public:
  DirectoryGlanceScope();
  ~DirectoryGlanceScope();
  DirectoryGlanceScope(const DirectoryGlanceScope&) = delete;
  DirectoryGlanceScope& operator=(const DirectoryGlanceScope&) = delete;

 private:
  bool opened_;
};

// For the lookups in the working directory (`dir` "", "." or "./"):
// true when an open glance shows that no entry equals `name` ignoring case.
bool GlanceRulesOutSpellings(const std::string& dir, const std::string& name);
// True when an open glance shows no temporary file of a write there.
bool GlanceRulesOutTemporaries(const std::string& dir);
// Tells the glance of a name found there as spelled.
void GlanceFound(const std::string& dir, const std::string& name);
// A name found there as spelled during the glance that `matches` takes, or
// "" (the few first found are kept).
std::string GlanceFoundMatching(bool (*matches)(const std::string& pattern, const std::string& name),
                                const std::string& pattern);
