// rename: the plan of the collection carried out (with --apply) or only shown.
#include <cstdio>

#include "collection/renamePlan.h"
#include "platform/files.h"
#include "tool/commands.h"
#include "tool/toolTexts.h"

int renameCommand(const ToolOptions& options) {
  bool failed = false;
  const KnownTable table = loadTable(options.known, failed);
  const Walk walk = findCandidates(options.paths, options.walk);
  const CollectionScan found = scanPaths(walk, table, HashNeed::Verdict, failed);
  bool refused = false;
  for (const RenameStep& step : planRenames(found.images)) {
    if (step.refusal != RenameRefusal::None) {
      reportFailure(step.from, texts::refusalText(step));
      refused = true;
      continue;
    }
    std::string reason;
    if (options.apply && !platform::renameNoReplace(step.from, step.to, reason)) {
      reportFailure(step.from, texts::renameFailed(reason));
      refused = true;
      continue;
    }
    std::printf(texts::renamedLine, step.from.c_str(), step.to.c_str());
  }
  return exitStatus(failed, refused);
}
