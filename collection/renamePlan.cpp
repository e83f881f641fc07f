#include "collection/renamePlan.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "romfs/fileName.h"

namespace fs = std::filesystem;

bool isPlainCanonicalName(const std::string& name) {
  return isPlainFileName(std::string_view(name));
}

std::vector<RenameStep> planRenames(const std::vector<CollectionImage>& images) {
  std::vector<RenameStep> plan;
  std::map<std::string, std::string> taken;  // new path -> old path planned to take it
  for (const CollectionImage& image : images) {
    const KnownDump* dump = image.knownDump();
    if (!dump || dump->name.empty() || image.file->viaLink) continue;
    if (image.file->entry) continue;  // an archive and its members are never renamed
    const fs::path old(image.file->path);
    if (old.filename().string() == dump->name) continue;
    RenameStep& step = plan.emplace_back();
    step.from = image.file->path;
    step.name = dump->name;
    if (!isPlainCanonicalName(dump->name)) {
      step.refusal = RenameRefusal::NotPlainName;
      continue;
    }
    step.to = (old.parent_path() / dump->name).string();
    const auto byPlan = taken.find(step.to);
    if (byPlan != taken.end()) {
      step.refusal = RenameRefusal::TakenInPlan;
      step.takenBy = byPlan->second;
      continue;
    }
    // On a file system that ignores letter case the new name may be this very file.
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(step.to, error));
    if (exists && !fs::equivalent(old, step.to, error)) {
      step.refusal = RenameRefusal::TargetExists;
      continue;
    }
    taken[step.to] = step.from;
  }
  return plan;
}
