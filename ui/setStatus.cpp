/*
 * Reads an image and the files beside it that are named as parts, groups them into dump sets and
 * puts the image's own set into one line. Files that cannot be read or are too large are passed
 * over. The image is tracked by its index, first among the files read and then among the parts of
 * its set, so that the wording can leave it out.
 */
#include "ui/setStatus.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "analysis/dumpSets.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "ui/setWording.h"

namespace {

// The whole file when it may be a part; none when it cannot be read or is too large for one.
std::optional<std::vector<uint8_t>> partBytes(const std::string& path) {
  std::FILE* file = platform::openRegularFile(path);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t piece[65536];
  size_t got;
  // Stops soon after the limit is passed, so a huge file costs at most one piece more than
  // MAX_PART_SIZE; the check after the loop then rejects it.
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0 && bytes.size() <= MAX_PART_SIZE)
    bytes.insert(bytes.end(), piece, piece + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || bytes.size() > MAX_PART_SIZE) return std::nullopt;
  return bytes;
}

}  // namespace

std::string setStatusOf(const std::string& path) {
  const size_t cut = path.find_last_of(platform::pathSeparator == '/' ? "/" : "/\\");
  // A bare name is looked up in the current folder. For "/a.bin" the folder is empty, and adding
  // the separator again gives the root.
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
  const std::string own = cut == std::string::npos ? path : path.substr(cut + 1);
  std::vector<SetInput> files;
  size_t self = SIZE_MAX;
  for (const std::string& name : platform::findFiles(folder + platform::pathSeparator + "*")) {
    const bool isOwn = name == own;
    // Another boot ROM is another image, never a part of this one's set.
    const PartKind named = kindFromName(name);
    // The image itself is kept whatever its name says.
    if (!isOwn && (named == PartKind::None || named == PartKind::Rom0)) continue;
    const std::string file = folder + platform::pathSeparator + name;
    const std::optional<std::vector<uint8_t>> bytes = partBytes(file);
    if (!bytes) continue;
    if (isOwn) self = files.size();
    files.push_back({file, readPart(name, bytes->data(), bytes->size()), {}});
  }
  if (self == SIZE_MAX) return "";
  for (const DumpSet& set : groupDumpSets(files)) {
    // These point into `files`, which must not grow from here on.
    std::vector<const PartInfo*> parts;
    size_t at = SIZE_MAX;
    for (size_t index : set.parts) {
      if (index == self) at = parts.size();
      parts.push_back(&files[index].info);
    }
    if (at == SIZE_MAX) continue;
    // A set holding only the image gives no line.
    return parts.size() > 1 ? setStatusLine(set, parts, at) : "";
  }
  return "";
}
