// verify: a verdict per image, from its SHA-1 (and MD5 or CRC-32 only where a list row needs
// them), and whether it is whole.
#include <cstdio>

#include "tool/commands.h"
#include "tool/toolTexts.h"
#include "ui/knownWording.h"

int verifyCommand(const ToolOptions& options) {
  bool failed = false;
  const KnownTable table = loadTable(options.known, failed);
  const Walk walk = findCandidates(options.paths, options.recursive);
  const CollectionScan found = scanPaths(walk, table, HashNeed::Verdict, failed);
  bool allGood = true;
  for (const CollectionImage& image : found.images) {
    const char* path = image.file->path.c_str();
    const Verdict& v = image.verdict;
    if (v.status == KnownStatus::Known) {
      std::printf(texts::verifyOk, path, dumpLabel(v.matches[0]).c_str());
    } else if (v.status == KnownStatus::Altered) {
      std::printf(texts::verifyAltered, path, joined(matchNames(image), ", ").c_str());
      allGood = false;
    } else {
      std::printf(texts::verifyUnknown, path);
      allGood = false;
    }
    if (!image.whole()) {
      std::vector<std::string> problems;
      for (StructurePoint point : image.facts.structure.failed)
        problems.push_back(structurePointName(point));
      std::printf(texts::verifyIncomplete, path, joined(problems, ", ").c_str());
      allGood = false;
    }
  }
  if (!verifySets(walk, found)) allGood = false;
  return exitStatus(failed, !allGood);
}
