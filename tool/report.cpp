// report: the whole collection as one self-contained HTML page, or its values as one JSON
// document, written to the file named by -o ("-": standard output).
#include "collection/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "collection/duplicates.h"
#include "corvane_version.h"
#include "platform/files.h"
#include "tool/commands.h"
#include "tool/reportHtml.h"
#include "tool/reportJson.h"
#include "tool/setColumns.h"
#include "tool/toolTexts.h"

namespace fs = std::filesystem;

namespace {

std::string utcNow() {
  // The text has a fixed length of 20 characters, as in "2001-02-03 04:05 UTC", so it fits the
  // buffer with its NUL.
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// A page may replace only a page or document this command wrote before: any other file of that
// name is the user's and stays as it is.
bool isEarlierReport(const std::string& path) {
  std::string text;
  int error = 0;
  if (!platform::readRegularFile(path, 512, text, error)) return false;
  // Spaces are removed before the search, so the spacing of the file does not matter. The two
  // marks can match only if they hold no space themselves.
  std::erase(text, ' ');
  return text.find(texts::reportMark) != std::string::npos ||
         text.find(texts::reportJsonMark) != std::string::npos;
}

// The default stands for files that were read but are no image. Images do not get here, because
// the caller moves on before it records a problem.
ProblemReason problemOf(const Classified& c) {
  switch (c.kind) {
    case FileClass::Unreadable:
      return ProblemReason::CannotOpen;
    case FileClass::Skipped:
      return c.skip == SkipReason::TooLarge ? ProblemReason::TooLarge : ProblemReason::Unreachable;
    default:
      return ProblemReason::NotImage;
  }
}

}  // namespace

int reportCommand(const ToolOptions& options) {
  bool failed = false;
  KnownTable loaded;
  if (!loadTable(options.known, options.builtin, loaded, failed)) return statusTrouble;
  const Walk walk = findCandidates(options.paths, options.walk);
  std::vector<ReportProblem> problems;
  // These faults go to the user at once and also into the page, so the page shows what it could
  // not cover.
  for (const PathError& e : walk.errors) {
    reportFailure(e.path, std::strerror(e.error));
    problems.push_back({e.path, ProblemReason::Unreachable, std::strerror(e.error)});
    failed = true;
  }
  for (const ArchiveFault& f : walk.archiveFaults)
    problems.push_back({f.path, ProblemReason::CannotOpen,
                        f.error ? std::strerror(f.error) : texts::archiveFaultText(f.outcome)});
  reportArchiveFaults(walk, failed);
  // Skipped files are listed in the page but do not make the command fail.
  for (const Skipped& s : walk.skipped)
    problems.push_back(
        {s.path,
         s.reason == SkipReason::TooLarge ? ProblemReason::TooLarge : ProblemReason::Unreachable,
         ""});
  // The page is never written over a file it reports on.
  const bool toFile = options.output != "-";
  std::error_code error;
  // An archive member has no file of its own, so its archive is compared instead. The comparison
  // is by file and not by spelling, so another path or a link to the same input is caught too. An
  // output that does not exist yet gives an error and counts as different.
  if (toFile)
    for (const Candidate& c : walk.files)
      if (fs::equivalent(c.entry ? c.archive : c.path, options.output, error)) {
        reportFailure(options.output, texts::reportOverInput);
        return statusTrouble;
      }
  // symlink_status looks at the link itself, so a link that leads nowhere also counts as existing
  // and is refused, since no earlier report can be read through it.
  if (toFile && fs::exists(fs::symlink_status(options.output, error)) &&
      !isEarlierReport(options.output)) {
    reportFailure(options.output, texts::reportOverOther);
    return statusTrouble;
  }

  std::vector<platform::HashSet> hashes(walk.files.size());
  const std::vector<ImageScan> scans = scanCandidates(walk.files, hashes);
  std::vector<ReportImage> images;
  // Maps a file's index to its index among the images, with SIZE_MAX for a file that is no image.
  // For image, text, image it holds 0, SIZE_MAX, 1.
  std::vector<size_t> imageOf(walk.files.size(), SIZE_MAX);
  // One hint for each candidate, in the order of walk.files, because findSets gets both together.
  // Files that are no image keep the default hint.
  std::vector<SetHint> hints(walk.files.size());
  for (size_t k = 0; k < scans.size(); ++k) {
    const std::string& path = walk.files[k].path;
    const Classified c = classify(scans[k]);
    if (c.kind == FileClass::Image) {
      // Taken before the push_back below, so the size is the index this image is about to get.
      imageOf[k] = images.size();
      ReportImage image{path, scans[k].facts, {}, {}, false};
      image.verdict = judge(image.facts, loaded);
      hints[k] = setHintOf(image.facts, image.verdict);
      images.push_back(std::move(image));
      continue;
    }
    const char* why =
        c.member != ZipStatus::Ok ? texts::memberFaultText(c.member) : std::strerror(c.error);
    if (c.kind == FileClass::Unreadable) {
      reportFailure(path, why);
      failed = true;
    }
    // The detail is kept only for unreadable files; for the others there may be no error behind
    // the text in why.
    problems.push_back({path, problemOf(c), c.kind == FileClass::Unreadable ? why : ""});
  }
  // Groups of byte-identical images, by the one finder; their members' rows in the page.
  std::vector<std::vector<size_t>> groups;
  for (const std::vector<size_t>& group : findDuplicateImages(walk.files).groups) {
    // Indexes of files become indexes of images here. A group that keeps fewer than two members is
    // dropped.
    std::vector<size_t> members;
    for (size_t k : group)
      if (imageOf[k] != SIZE_MAX) members.push_back(imageOf[k]);
    if (members.size() > 1) groups.push_back(std::move(members));
  }
  std::vector<ListError> listErrors;
  Report report =
      makeReport(std::move(images), groups, std::move(problems), std::move(listErrors), loaded,
                 options.known, options.time.empty() ? utcNow() : options.time, CORVANE_VERSION);
  // Must be filled in before the text is made, since both formats are written from the finished
  // report.
  report.sets = reportSets(findSets(walk, hints));
  const std::string text = options.format == Format::Json ? reportJson(report) : reportHtml(report);
  if (!toFile) {
    std::fwrite(text.data(), 1, text.size(), stdout);  // checked with the rest of the output
    return exitStatus(failed);
  }
  // Written beside its place first and then put there, so a failed write leaves the old page.
  const std::string temporary = options.output + ".part";
  std::FILE* out = platform::createNewFile(temporary);
  if (!out) {
    reportFailure(temporary, std::strerror(errno));
    return statusTrouble;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Kept now, because fclose may change errno before the message is made.
  const int writeError = errno;
  // fclose stands first so that it runs even after a short write. It can fail by itself when the
  // last buffered bytes do not fit on the disk.
  if (std::fclose(out) != 0 || !written) {
    reportFailure(options.output, std::strerror(written ? errno : writeError));
    std::remove(temporary.c_str());
    return statusTrouble;
  }
  // The temporary name is the output name with a suffix, so both lie in the same directory and the
  // rename replaces the old page in one step.
  fs::rename(temporary, options.output, error);
  if (error) {
    reportFailure(options.output, error.message());
    std::remove(temporary.c_str());
    return statusTrouble;
  }
  return exitStatus(failed);
}
