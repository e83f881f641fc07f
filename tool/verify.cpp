// verify: a verdict per image, from its SHA-1 (and MD5 or CRC-32 only where a list row needs
// them), and whether it is whole. Every path that is not a good image says why and fails the
// run, so that a collection of blank or cut files never passes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/terminal.h"
#include "tool/commands.h"
#include "tool/near.h"
#include "tool/setTexts.h"
#include "tool/toolTexts.h"
#include "ui/knownWording.h"
#include "ui/setWording.h"

namespace {

struct Counts {
  size_t known = 0, altered = 0, unknown = 0, incomplete = 0, notImages = 0, unreadable = 0;
};

struct Line {
  std::string path, text;
};

// One line of the command, its path shown or exact (-0); kept until all are known, so that the
// lines come in path order whatever their kind.
template <typename... Args>
void line(std::vector<Line>& lines, const ToolOptions& options, const char* format,
          const std::string& path, const Args&... rest) {
  const std::string shownPath = shownOrNul(path, options.nul);
  const int length = std::snprintf(nullptr, 0, format, shownPath.c_str(), rest...);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, shownPath.c_str(), rest...);
  text.back() = lineEnd(options.nul);
  lines.push_back({path, std::move(text)});
}

}  // namespace

int verifyCommand(const ToolOptions& options) {
  bool failed = false;
  KnownTable table;
  if (!loadTable(options.known, options.builtin, table, failed)) return statusTrouble;
  const Walk walk = findCandidatesOrInput(options.paths, options.walk);
  const CollectionScan found = scanPaths(walk, table, HashNeed::Verdict, failed, false);
  const NearFinds near = findNearKnown(found);
  // A dump set's other parts (the DVD player ROM, the EEPROM, ...) are no boot ROMs: each says
  // what it is, and the set's lines below say what is wrong with one.
  const CollectionSets sets = findSets(walk, found);
  std::map<std::string, PartKind> parts;
  for (const CandidatePart& part : sets.parts)
    if (part.info.kind != PartKind::None && part.info.kind != PartKind::Rom0)
      parts[part.file->path] = part.info.kind;
  Counts n;
  std::vector<Line> lines;
  size_t judged = 0;
  for (const CollectionImage& image : found.images) {
    const std::string& path = image.file->path;
    const Verdict& v = image.verdict;
    if (const auto part = parts.find(path); part != parts.end()) {
      if (!options.quiet) line(lines, options, texts::verifyPart, path, partKey(part->second));
      continue;
    }
    ++judged;
    if (v.status == KnownStatus::Known) {
      ++n.known;
      if (!options.quiet)
        line(lines, options, texts::verifyOk, path, shown(dumpLabel(v.matches[0])).c_str());
    } else if (const NearKnown* held = nearOf(near, image)) {
      ++n.altered;
      const std::string label = shown(dumpLabel(held->dump));
      if (held->kind == NearKind::AtOffset)
        line(lines, options, texts::verifyNear, path, static_cast<unsigned long long>(held->offset),
             static_cast<unsigned long long>(held->more), label.c_str());
      else
        line(lines, options, texts::verifyCut, path, static_cast<unsigned long long>(held->bytes),
             label.c_str());
    } else if (v.status == KnownStatus::Altered) {
      ++n.altered;
      line(lines, options, texts::verifyAltered, path,
           shown(joined(matchNames(image), ", ")).c_str());
    } else {
      ++n.unknown;
      line(lines, options, texts::verifyUnknown, path);
    }
    if (!image.whole()) {
      ++n.incomplete;
      std::vector<std::string> problems;
      for (StructurePoint point : image.facts.structure.failed)
        problems.push_back(structurePointName(point));
      line(lines, options, texts::verifyIncomplete, path, joined(problems, ", ").c_str());
    }
  }
  for (const NotAnImage& file : found.notImages) {
    if (const auto part = parts.find(file.path); part != parts.end()) {
      if (!options.quiet) line(lines, options, texts::verifyPart, file.path, partKey(part->second));
      continue;
    }
    ++n.notImages;
    line(lines, options, texts::verifyNotImage, file.path, texts::notImageText(file.reason));
  }
  for (const std::vector<PathError>* errors : {&walk.errors, &found.unreadable})
    for (const PathError& e : *errors) {
      ++n.unreadable;
      line(lines, options, texts::verifyUnreadable, e.path, std::strerror(e.error));
    }
  // Archives whose directory cannot be read, and members that cannot be read whole.
  for (const ArchiveFault& f : walk.archiveFaults) {
    ++n.unreadable;
    line(lines, options, texts::verifyUnreadable, f.path,
         f.error != 0 ? std::strerror(f.error) : texts::archiveFaultText(f.outcome));
  }
  for (const MemberFault& f : found.unreadableMembers) {
    ++n.unreadable;
    line(lines, options, texts::verifyUnreadable, f.path, texts::memberFaultText(f.status));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return pathOrder(a.path, b.path); });
  for (const Line& l : lines) std::fwrite(l.text.data(), 1, l.text.size(), stdout);
  // The sets of the folders, after the files' own lines: a part that is no dump or disagrees.
  const bool setsGood = verifySets(sets);
  if (judged == 0) std::fputs(texts::noImageFound, stderr);
  // The tally is for the person reading; a program reading the rows gets them alone.
  if (!options.quiet)
    std::fprintf(platform::stdoutIsTerminal() ? stdout : stderr, texts::verifySummary, n.known,
                 n.altered, n.unknown, n.incomplete, n.notImages, n.unreadable);
  const bool allGood =
      n.known == judged && n.incomplete == 0 && n.notImages == 0 && judged > 0 && setsGood;
  return exitStatus(failed, !allGood);
}
