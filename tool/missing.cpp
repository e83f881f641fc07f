// missing: the known dumps that no image found is, told by the verdicts.
#include "collection/missing.h"

#include <cstdio>

#include "tool/commands.h"
#include "tool/toolTexts.h"
#include "ui/knownWording.h"

int missingCommand(const ToolOptions& options) {
  bool failed = false;
  const KnownTable table = loadTable(options.known, failed);
  const Walk walk = findCandidates(options.paths, options.recursive);
  const CollectionScan found = scanPaths(walk, table, HashNeed::Verdict, failed);
  if (options.parts) {
    printMissingParts(walk, found);
    return exitStatus(failed);
  }
  for (const KnownDump* d : missingDumps(table, found.images))
    std::printf(texts::missingLine, dumpLabel(*d).c_str(),
                d->romver.empty() ? texts::noValue : d->romver.c_str(),
                d->models.empty() ? texts::noValue : joined(d->models, " ").c_str());
  return exitStatus(failed);
}
