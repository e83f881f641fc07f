// The rename plan: which known dump gets its canonical name, in its own folder, and why another
// is refused. Nothing is renamed here; a front end carries the plan out (platform::
// renameNoReplace, which never replaces a file) or only shows it.
#pragma once

#include <string>
#include <vector>

#include "collection/scan.h"

enum class RenameRefusal {
  None,          // to be renamed
  NotPlainName,  // the list's name would leave the folder or is no file name on every system
  TakenInPlan,   // an earlier file of the plan gets that name: see `takenBy`
  TargetExists,  // a file of that name is there already
};

struct RenameStep {
  std::string from;  // the image's path
  std::string name;  // the canonical name from the list
  std::string to;    // from's folder joined with name (empty for NotPlainName)
  RenameRefusal refusal = RenameRefusal::None;
  std::string takenBy;  // for TakenInPlan: the path renamed to `to` before
};

// Whether a name from a list may be given to a file: a plain name, no NUL byte within.
bool isPlainCanonicalName(const std::string& name);

// A step for each image that is a known dump with a canonical name, not under it already and
// not reached only through a link (renaming a link would leave the file under its old name),
// in the images' order.
std::vector<RenameStep> planRenames(const std::vector<CollectionImage>& images);
