// The Decompose command. It works in the folder named after the image, takes as its own only
// the copies it makes there (or byte-identical leftovers of an earlier run), and never deletes
// or overwrites anything else.
#include "analysis/decompose.h"

#include "analysis/imageFile.h"
#include "platform/files.h"
#include "platform/folders.h"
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
  bool created = false;
  if (!platform::folderExists(folder)) {
    if (!platform::createFolder(folder)) return outcome(DecomposeOutcome::CannotUseFolder, name);
    created = true;
  }
  const BackHome backHome{home};
  Copy copies[2] = {{extractor, join(folder, platform::extractorName)},
                    {imagePath, join(folder, imageCopyName)}};
  auto giveUp = [&](DecomposeOutcome kind) {
    for (Copy& copy : copies) copy.remove();
    platform::setCurrentFolder(home);  // Windows cannot remove a folder that is current
    if (created) platform::removeEmptyFolder(folder);
    return outcome(kind, name);
  };
  if (!platform::setCurrentFolder(folder)) return giveUp(DecomposeOutcome::CannotUseFolder);
  for (const Copy& copy : copies)
    if (copy.foreign()) return giveUp(DecomposeOutcome::CannotUseFolder);
  for (Copy& copy : copies)
    if (!copy.place()) return giveUp(DecomposeOutcome::CannotUseFolder);

  const std::optional<int> status =
      platform::runAndWait(folder, platform::extractorName, extractorArgs);
  if (!status) return giveUp(DecomposeOutcome::ExtractorNotFound);
  for (Copy& copy : copies) copy.remove();
  if (*status == 0) return outcome(DecomposeOutcome::Done, name, folder);
  // A failed run may have written some files, which are the user's; a folder of our own
  // making that it left empty is not kept.
  DecomposeResult result = outcome(DecomposeOutcome::Incomplete, name, folder);
  if (created) {
    platform::setCurrentFolder(home);  // Windows cannot remove a folder that is current
    result.folderRemoved = platform::removeEmptyFolder(folder);
  }
  return result;
}
