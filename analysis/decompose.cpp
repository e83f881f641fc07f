// The Decompose command. It works in the folder named after the image, a real folder it finds
// or makes there and never a link, takes as its own only the copies it makes there (or
// byte-identical leftovers of an earlier run), and never deletes or overwrites anything else.
#include "analysis/decompose.h"

#include "analysis/imageFile.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/pathKind.h"
#include "platform/process.h"

namespace {

constexpr const char* imageCopyName = "rom.bin";
constexpr const char* extractorArgs = "x rom.bin";

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == platform::pathSeparator) return folder + name;
  return folder + platform::pathSeparator + name;
}

std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of(platform::pathSeparator);
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool somethingAt(const std::string& path) { return !platform::fileNameOf(path).empty(); }

// The extractor in the current folder, or else beside corvane's own executable; empty if none.
std::string findExtractor(const std::string& home) {
  const std::string here = join(home, platform::extractorName);
  if (platform::fileExists(here)) return here;
  const std::string programFolder = folderOf(platform::programPath());
  if (programFolder.empty()) return {};
  const std::string beside = join(programFolder, platform::extractorName);
  return platform::fileExists(beside) ? beside : std::string();
}

// Puts the current folder back to where it was, however the command ends.
struct BackHome {
  std::string home;
  ~BackHome() { platform::setCurrentFolder(home); }
};

// One copy the command places in the folder.
struct Copy {
  std::string source, path;
  bool ours = false;
  // A leftover counts as ours only when it holds exactly the bytes we would put there.
  bool foreign() const { return somethingAt(path) && !sameBytes(source, path); }
  bool place() {
    ours = somethingAt(path) || platform::copyFileNoOverwrite(source, path);
    return ours;
  }
  // Removed only while it still holds our bytes: the extractor may have written a file of
  // that name, which is the user's.
  void remove() {
    if (ours && sameBytes(source, path)) platform::deleteFile(path);
    ours = false;
  }
};

bool isRealFolder(const std::string& path) {
  return platform::pathKind(path) == platform::PathKind::Folder;
}

// Removes the folder this run made, while it is still a real one and empty: on Windows a
// junction put in its place would be removed like a folder, and it is the user's.
bool removeOurFolder(const std::string& folder) {
  return isRealFolder(folder) && platform::removeEmptyFolder(folder);
}

DecomposeResult outcome(DecomposeOutcome kind, const std::string& folder,
                        const std::string& folderPath = {}) {
  return {kind, folder, folderPath, false};
}

}  // namespace

DecomposeResult decomposeBios(const std::string& imagePath) {
  const std::string name = platform::fileNameOf(imagePath);
  if (name.empty() || !platform::fileExists(imagePath))
    return outcome(DecomposeOutcome::ImageMissing, name);
  const std::string home = platform::currentFolder();
  if (home.empty()) return outcome(DecomposeOutcome::CannotUseFolder, name);
  const std::string extractor = findExtractor(home);
  if (extractor.empty()) return outcome(DecomposeOutcome::ExtractorNotFound, name);

  const std::string folder = join(home, name);
  // Only a real folder is used: a link of that name would take the copies and the output to
  // wherever it leads, and a file or anything else of that name is the user's.
  bool created = false;
  if (platform::pathKind(folder) == platform::PathKind::Nothing)
    created = platform::createFolder(folder);
  if (const platform::PathKind kind = platform::pathKind(folder);
      kind != platform::PathKind::Folder)
    return outcome(kind == platform::PathKind::Nothing ? DecomposeOutcome::CannotUseFolder
                                                       : DecomposeOutcome::NameTaken,
                   name);
  const BackHome backHome{home};
  // From here on the copies and the extractor are named in the current folder, not through the
  // folder's name: once the current folder is the real one, nothing put under its name since
  // can lead them elsewhere.
  Copy copies[2] = {{extractor, platform::extractorName}, {imagePath, imageCopyName}};
  auto giveUp = [&](DecomposeOutcome kind) {
    for (Copy& copy : copies) copy.remove();
    platform::setCurrentFolder(home);  // Windows cannot remove a folder that is current
    if (created) removeOurFolder(folder);
    return outcome(kind, name);
  };
  if (!platform::setCurrentFolder(folder)) return giveUp(DecomposeOutcome::CannotUseFolder);
  // The folder reached must be the one checked: POSIX reports the current folder where a link
  // led, and on Windows a link put at the name since shows as a reparse point.
  const std::string reached = platform::currentFolder();
  if (reached.empty()) return giveUp(DecomposeOutcome::CannotUseFolder);
  if (reached != folder || !isRealFolder(folder)) return giveUp(DecomposeOutcome::NameTaken);
  for (const Copy& copy : copies)
    if (copy.foreign()) return giveUp(DecomposeOutcome::CannotUseFolder);
  for (Copy& copy : copies)
    if (!copy.place()) return giveUp(DecomposeOutcome::CannotUseFolder);

  const std::optional<int> status =
      platform::runAndWait(".", platform::extractorName, extractorArgs);
  if (!status) return giveUp(DecomposeOutcome::ExtractorNotFound);
  for (Copy& copy : copies) copy.remove();
  if (*status == 0) return outcome(DecomposeOutcome::Done, name, folder);
  // A failed run may have written some files, which are the user's; a folder of our own
  // making that it left empty is not kept.
  DecomposeResult result = outcome(DecomposeOutcome::Incomplete, name, folder);
  if (created) {
    platform::setCurrentFolder(home);  // Windows cannot remove a folder that is current
    result.folderRemoved = removeOurFolder(folder);
  }
  return result;
}
