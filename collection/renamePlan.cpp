#include "collection/renamePlan.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "analysis/knownDumps.h"
#include "platform/files.h"
#include "romfs/fileName.h"

namespace fs = std::filesystem;

namespace {

std::string normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

// The real folder of a path (links resolved), empty when it cannot be had.
fs::path realFolderOf(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::canonical(path.has_parent_path() ? path.parent_path() : ".", error);
  return error ? fs::path() : folder;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return true;
}

// The links of `file` whose own text names the file's path (not another link, not another
// hard link): those a rename leaves pointing at nothing.
std::vector<std::string> linksNaming(const Candidate& file) {
  std::vector<std::string> found;
  const fs::path folder = realFolderOf(file.path);
  for (const std::string& link : file.symlinks) {
    std::error_code error;
    const fs::path text = fs::read_symlink(link, error);
    if (error) continue;
    const fs::path target = text.is_absolute() ? text : fs::path(link).parent_path() / text;
    if (target.filename() == fs::path(file.path).filename() && realFolderOf(target) == folder)
      found.push_back(link);
  }
  return found;
}

// A name beside `path` that nothing holds yet, for the first move of a ring.
std::string temporaryBeside(const std::string& path, unsigned attempt) {
  const fs::path at(path);
  return (at.parent_path() /
          (".corvane-rename-" + std::to_string(attempt) + "-" + at.filename().string()))
      .string();
}

}  // namespace

bool isPlainCanonicalName(const std::string& name) {
  return isPlainFileName(std::string_view(name));
}

RenamePlan planRenames(const std::vector<CollectionImage>& images,
                       const std::vector<std::string>& roots,
                       const std::vector<RenameCompanion>& companions) {
  RenamePlan plan;
  std::vector<fs::path> realRoots;
  for (const std::string& root : roots) {
    std::error_code error;
    const fs::path real = fs::canonical(root, error);
    if (error) continue;
    realRoots.push_back(fs::is_directory(real, error) ? real : real.parent_path());
  }
  std::map<std::string, size_t> taken;  // new path -> the step planned to take it
  // A step renaming `file` to `name` in its own folder, refused when the name or its place
  // does not allow it.
  auto addStep = [&](const Candidate* file, const std::string& name) -> RenameStep& {
    const fs::path old(file->path);
    RenameStep& step = plan.steps.emplace_back();
    step.file = file;
    step.from = file->path;
    step.name = name;
    if (!isPlainCanonicalName(name)) {
      step.refusal = RenameRefusal::NotPlainName;
      return step;
    }
    step.to = (old.parent_path() / name).string();
    const fs::path realFolder = realFolderOf(old);
    bool inside = false;
    for (const fs::path& root : realRoots) inside = inside || isWithin(realFolder, root);
    if (!inside) {
      step.refusal = RenameRefusal::OutsideRoots;
      return step;
    }
    if (!platform::nameFitsIn(realFolder.string(), name) ||
        !platform::nameFitsIn(old.parent_path().string(), name)) {
      step.refusal = RenameRefusal::TooLong;
      return step;
    }
    const auto byPlan = taken.find(normal(step.to));
    if (byPlan != taken.end()) {
      step.refusal = RenameRefusal::TakenInPlan;
      step.takenBy = plan.steps[byPlan->second].from;
      return step;
    }
    taken[normal(step.to)] = plan.steps.size() - 1;
    step.links = linksNaming(*file);
    return step;
  };
  std::map<const Candidate*, size_t> stepOf;  // a boot ROM -> its step
  for (const CollectionImage& image : images) {
    const KnownDump* dump = image.knownDump();
    if (!dump || dump->name.empty() || image.file->viaLink) continue;
    if (image.file->entry) continue;  // an archive and its members are never renamed
    const std::string name = fileNamePart(dump->name);
    if (fs::path(image.file->path).filename().string() == name) continue;
    stepOf[image.file] = plan.steps.size();
    addStep(image.file, name);
  }
  for (const RenameCompanion& c : companions) {
    const auto rom0 = stepOf.find(c.bootRom);
    if (rom0 == stepOf.end() || c.file->viaLink || c.file->entry) continue;
    const size_t of = rom0->second;
    const std::string& romName = plan.steps[of].name;
    const size_t dot = romName.rfind('.');
    const std::string name =
        (c.afterWholeName || dot == std::string::npos ? romName : romName.substr(0, dot)) +
        c.suffix;
    if (fs::path(c.file->path).filename().string() == name) continue;
    addStep(c.file, name).companionOf = of;
  }

  // A target that exists is free only when a step of the plan renames it away, and only once
  // that step is sure to be done: a step after a refused one is refused as well.
  const size_t count = plan.steps.size();
  std::map<std::string, size_t> stepFrom;  // normal old path -> step
  for (size_t k = 0; k < count; ++k)
    if (plan.steps[k].refusal == RenameRefusal::None) stepFrom[normal(plan.steps[k].from)] = k;
  std::vector<size_t> after(count, count);  // the step that must move out of my target first
  for (size_t k = 0; k < count; ++k) {
    RenameStep& step = plan.steps[k];
    if (step.refusal != RenameRefusal::None) continue;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(step.to, error))) continue;
    const auto mover = stepFrom.find(normal(step.to));
    // On a file system that ignores letter case the new name may be this very file. A part of
    // a set follows its boot ROM and takes no name another file of the plan gives up, nor gives
    // up one: such a step is refused rather than ordered.
    if (mover == stepFrom.end() || step.companionOf || plan.steps[mover->second].companionOf) {
      if (!fs::equivalent(step.from, step.to, error) ||
          fs::is_symlink(fs::symlink_status(step.to, error)))
        step.refusal = RenameRefusal::TargetExists;
      continue;
    }
    after[k] = mover->second;
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = 0; k < count; ++k) {
      RenameStep& step = plan.steps[k];
      if (step.refusal != RenameRefusal::None) continue;
      if (after[k] != count && plan.steps[after[k]].refusal != RenameRefusal::None) {
        step.refusal = RenameRefusal::TargetExists;
        changed = true;
      } else if (step.companionOf && plan.steps[*step.companionOf].refusal != RenameRefusal::None) {
        step.refusal = RenameRefusal::BootRomStays;
        changed = true;
      }
    }
  }

  // The order: a chain from its free end back; a ring through a temporary name.
  std::vector<size_t> before(count, count);  // the step waiting for me to move out
  for (size_t k = 0; k < count; ++k)
    if (plan.steps[k].refusal == RenameRefusal::None && after[k] != count) {
      before[after[k]] = k;
      plan.steps[k].waitsFor = after[k];
    }
  std::vector<bool> placed(count, false);
  auto placeChainFrom = [&](size_t k) {
    for (; k != count && !placed[k]; k = before[k]) {
      placed[k] = true;
      plan.moves.push_back({k, false, false});
    }
  };
  for (size_t k = 0; k < count; ++k)
    if (plan.steps[k].refusal == RenameRefusal::None && after[k] == count &&
        !plan.steps[k].companionOf)
      placeChainFrom(k);
  for (size_t k = 0; k < count; ++k) {
    if (plan.steps[k].refusal != RenameRefusal::None || placed[k] || plan.steps[k].companionOf)
      continue;
    // Every step left is in a ring: k moves aside, the ring closes behind it, k moves on.
    placed[k] = true;
    plan.moves.push_back({k, true, false});
    placeChainFrom(before[k]);
    plan.moves.push_back({k, false, true});
  }
  // The parts of sets last, each after its boot ROM (they are in no chain and no ring).
  for (size_t k = 0; k < count; ++k)
    if (plan.steps[k].refusal == RenameRefusal::None && plan.steps[k].companionOf && !placed[k]) {
      placed[k] = true;
      plan.moves.push_back({k, false, false});
    }
  return plan;
}

bool unchangedSinceRead(const Candidate& file) {
  const std::optional<platform::FileStamp> now = platform::fileStampOf(file.path, false);
  return now && *now == file.stamp;
}

void carryOutRenames(const RenamePlan& plan, bool apply, const RenameEnded& ended,
                     const RenameMoved& moved) {
  std::map<size_t, std::string> aside;  // step -> its temporary path
  std::set<size_t> failed;
  bool stopped = false;
  for (const RenameMove& move : plan.moves) {
    const RenameStep& step = plan.steps[move.step];
    if (move.fromTemporary && failed.count(move.step)) continue;
    if (stopped) break;
    if (!move.fromTemporary && ((step.waitsFor && failed.count(*step.waitsFor)) ||
                                (step.companionOf && failed.count(*step.companionOf)))) {
      ended(step, RenameOutcome::Blocked, "");
      failed.insert(move.step);
      continue;
    }
    if (!move.fromTemporary && !unchangedSinceRead(*step.file)) {
      ended(step, RenameOutcome::Changed, "");
      failed.insert(move.step);
      continue;
    }
    if (!apply) {
      if (!move.toTemporary) ended(step, RenameOutcome::Done, "");
      continue;
    }
    std::string from = step.from, to = step.to, reason;
    if (move.fromTemporary) from = aside[move.step];
    bool done = false;
    if (move.toTemporary) {
      for (unsigned attempt = 0; !done && attempt < 100; ++attempt) {
        to = temporaryBeside(step.from, attempt);
        std::error_code error;
        if (fs::exists(fs::symlink_status(to, error))) continue;
        done = platform::renameNoReplace(from, to, reason);
      }
      aside[move.step] = to;
    } else {
      done = platform::renameNoReplace(from, to, reason);
    }
    if (done && moved && !moved(from, to)) stopped = true;
    if (!done && move.fromTemporary) {
      // The ring did not close: the file goes back under its own name where that is free.
      std::string back;
      if (platform::renameNoReplace(from, step.from, back)) {
        if (moved) moved(from, step.from);
      } else {
        reason += " (the file is left as " + from + ")";
      }
    }
    if (!done) {
      ended(step, RenameOutcome::Failed, reason);
      failed.insert(move.step);
    } else if (!move.toTemporary) {
      ended(step, RenameOutcome::Done, "");
    }
  }
}

std::string linkTextAfterRename(const std::string& link, const std::string& name) {
  std::error_code error;
  const fs::path text = fs::read_symlink(link, error);
  if (error) return {};
  return (text.has_parent_path() ? text.parent_path() / name : fs::path(name)).string();
}

bool rewriteLink(const std::string& link, const std::string& text, std::string& reason) {
  // A new link beside the old one takes its name in one step: the old link is never missing.
  std::error_code error;
  const fs::path at(link);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path fresh = at.parent_path() / (".corvane-link-" + std::to_string(attempt) + "-" +
                                               at.filename().string());
    fs::create_symlink(text, fresh, error);
    if (error == std::errc::file_exists) continue;
    if (!error) fs::rename(fresh, at, error);
    if (error) {
      std::error_code ignored;
      fs::remove(fresh, ignored);
      reason = error.message();
      return false;
    }
    return true;
  }
  reason = std::make_error_code(std::errc::file_exists).message();
  return false;
}

namespace {

// Tabs, line ends and backslashes in names are written as \t, \n, \r and \\.
std::string escaped(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

bool unescaped(const std::string& field, std::string& name) {
  name.clear();
  for (size_t k = 0; k < field.size(); ++k) {
    if (field[k] != '\\') {
      name += field[k];
      continue;
    }
    if (++k == field.size()) return false;
    const char c = field[k];
    if (c == 't')
      name += '\t';
    else if (c == 'n')
      name += '\n';
    else if (c == 'r')
      name += '\r';
    else if (c == '\\')
      name += '\\';
    else
      return false;
  }
  return !name.empty();
}

}  // namespace

std::string renameLogLine(const std::string& from, const std::string& to) {
  return escaped(from) + "\t" + escaped(to) + "\n";
}

bool readRenameLog(const std::string& text, std::vector<LoggedRename>& renames, size_t& badLine) {
  renames.clear();
  size_t line = 0;
  for (size_t at = 0; at < text.size();) {
    ++line;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    at = end + 1;
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const size_t tab = row.find('\t');
    LoggedRename rename;
    if (tab == std::string::npos || row.find('\t', tab + 1) != std::string::npos ||
        !unescaped(row.substr(0, tab), rename.from) || !unescaped(row.substr(tab + 1), rename.to)) {
      badLine = line;
      return false;
    }
    renames.push_back(rename);
  }
  return true;
}

std::vector<size_t> refusedUndoSteps(const std::vector<LoggedRename>& renames) {
  std::map<std::string, bool> there;  // normal path -> whether a file is there by then
  auto holds = [&](const std::string& path) {
    const auto known = there.find(normal(path));
    if (known != there.end()) return known->second;
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
  };
  std::vector<size_t> refused;
  for (size_t k = renames.size(); k-- > 0;) {
    const LoggedRename& r = renames[k];
    if (!holds(r.to) || holds(r.from)) {
      refused.push_back(k);
      continue;
    }
    there[normal(r.to)] = false;
    there[normal(r.from)] = true;
  }
  return refused;
}
