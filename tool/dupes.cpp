// dupes: the groups of byte-identical images. No known table and no hash: sizes from the walk,
// then the lockstep compare of the files of a shared size.
#include <cstdio>

#include "collection/duplicates.h"
#include "tool/commands.h"

int dupesCommand(const ToolOptions& options) {
  bool failed = false;
  const Walk walk = findCandidates(options.paths, options.walk);
  reportErrors(walk.errors);
  if (!walk.errors.empty()) failed = true;
  const DuplicateImages found = findDuplicateImages(walk.files);
  reportErrors(found.unreadable);
  if (!found.unreadable.empty()) failed = true;
  std::vector<std::vector<std::string>> groups;
  for (const std::vector<size_t>& group : found.groups) {
    std::vector<std::string>& paths = groups.emplace_back();
    for (size_t k : group) paths.push_back(walk.files[k].path);
  }
  if (options.format == Format::Json) {
    std::printf("%s\n", dumpJson(Json(groups)).c_str());
  } else {
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) std::printf("\n");
      for (const std::string& path : groups[g]) std::printf("%s\n", path.c_str());
    }
  }
  return exitStatus(failed);
}
