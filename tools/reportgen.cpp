// reportgen: the collection report of the images under some paths, written as the HTML page or
// as JSON, so that the page can be made and checked on its own.
//   reportgen [-r] [--known LIST]... [--format html|json] [--time TEXT] -o FILE PATH...
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/knownDumps.h"
#include "collection/report.h"
#include "corvane_version.h"
#include "platform/platform.h"
#include "tool/reportHtml.h"
#include "tool/reportJson.h"
#include "tool/scanAll.h"
#include "tool/walk.h"

namespace {

int usage() {
  std::fputs(
      "usage: reportgen [-r] [--known LIST]... [--format html|json] [--time TEXT] -o FILE "
      "PATH...\n",
      stderr);
  return 2;
}

// The result has 20 characters for a four-digit year, such as "2001-02-03 04:05 UTC", so it fits
// the buffer with its zero byte. It is only the default: --time replaces it, which makes repeated
// output comparable.
std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// Whether two files hold the same bytes, read piece by piece.
bool sameContents(const std::string& a, const std::string& b, std::vector<uint8_t>& pieceA,
                  std::vector<uint8_t>& pieceB) {
  // A file that cannot be opened makes the pair count as different, so it is not reported as a
  // duplicate on the strength of its hash alone.
  std::FILE* fa = platform::openRegularFile(a);
  std::FILE* fb = platform::openRegularFile(b);
  bool same = fa && fb;
  while (same) {
    const size_t ga = std::fread(pieceA.data(), 1, pieceA.size(), fa);
    const size_t gb = std::fread(pieceB.data(), 1, pieceB.size(), fb);
    // The counts are compared first, so std::equal stays within the bytes just read from both
    // files. Both buffers must have the same size, or equal files would yield different counts.
    same = ga == gb &&
           std::equal(pieceA.begin(), pieceA.begin() + static_cast<long>(ga), pieceB.begin());
    // At the end of two equal files both counts are 0 and `same` is still true; without this break
    // the loop would never end.
    if (ga == 0 || gb == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// Images of one size and SHA-1 are only candidates, since a hostile collection can hold
// colliding files: each set of candidates is compared byte for byte, many sets at once.
std::vector<std::vector<size_t>> duplicateGroups(const std::vector<ReportImage>& images) {
  // Members are image indexes in ascending order, and the map's key order fixes the order of the
  // sets, so groups come out in the same order on each run.
  std::map<std::pair<uint64_t, std::string>, std::vector<size_t>> bySha1;
  for (size_t k = 0; k < images.size(); ++k)
    bySha1[{images[k].facts.size, sha1Hex(images[k].facts.hashes)}].push_back(k);
  std::vector<std::vector<size_t>> candidates;
  for (auto& [key, members] : bySha1)
    if (members.size() > 1) candidates.push_back(std::move(members));
  // One slot per candidate set: a worker writes only to the slot of the set it took, so no lock is
  // needed and thread timing does not change the order.
  std::vector<std::vector<std::vector<size_t>>> found(candidates.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<uint8_t> pieceA(1 << 20), pieceB(1 << 20);
    // fetch_add hands each index to one worker. With three sets the calls return 0, 1 and 2, and a
    // worker that gets 3 or more stops.
    for (size_t c; (c = next.fetch_add(1)) < candidates.size();) {
      // Splits one candidate set into classes of equal files. If images 0, 4 and 7 share a hash
      // but only 0 and 7 match, the classes are {0, 7} and {4}, and only the first is kept.
      std::vector<std::vector<size_t>> classes;
      for (size_t k : candidates[c]) {
        // Comparing with the first member is enough, because every member of a class has already
        // matched it.
        auto same = std::find_if(classes.begin(), classes.end(), [&](const auto& members) {
          return sameContents(images[members[0]].path, images[k].path, pieceA, pieceB);
        });
        if (same == classes.end())
          classes.push_back({k});
        else
          same->push_back(k);
      }
      for (auto& members : classes)
        if (members.size() > 1) found[c].push_back(std::move(members));
    }
  };
  // hardware_concurrency may return 0, hence the lower bound of 1. Eight threads and three sets
  // give three workers; with no sets the single worker stops at once.
  const size_t workers =
      std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), candidates.size()));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  // The workers use this function's locals by reference, so all must finish before `found` is read
  // or the function returns.
  for (std::thread& t : threads) t.join();
  std::vector<std::vector<size_t>> groups;
  for (auto& sets : found)
    for (auto& group : sets) groups.push_back(std::move(group));
  return groups;
}

// fclose comes first in the last expression so that the file is closed even after a short write,
// and an error while flushing counts as failure.
bool writeAll(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool recursive = false;
  std::string format = "html", output, time = utcNow();
  std::vector<std::string> lists, paths;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const bool hasValue = k + 1 < argc;
    if (a == "-r") {
      recursive = true;
    } else if (a == "--known" && hasValue) {
      lists.push_back(argv[++k]);
    } else if (a == "--format" && hasValue) {
      format = argv[++k];
      if (format != "html" && format != "json") return usage();
    } else if (a == "--time" && hasValue) {
      time = argv[++k];
    } else if (a == "-o" && hasValue) {
      output = argv[++k];
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      // An unknown option or one without its value ends here; a lone "-" is taken as a path.
      return usage();
    } else {
      paths.push_back(a);
    }
  }
  if (output.empty() || paths.empty()) return usage();

  bool failed = false;
  std::vector<ListError> listErrors;
  KnownTable table = loadKnownTable(lists, listErrors);
  // An unreadable list does not stop the run: the report is still written with the error in it,
  // and only the exit status changes.
  if (!listErrors.empty()) failed = true;
  const Walk walk = findCandidates(paths, recursive);
  // The page is never written over a file it reports on (only one of its size can be that).
  std::error_code noOutput, error;
  // When the output does not exist yet, `noOutput` is set and the comparison below is skipped.
  const uint64_t outputSize = fs::file_size(output, noOutput);
  for (const Candidate& c : walk.files)
    if (!noOutput && c.size == outputSize && fs::equivalent(c.path, output, error)) {
      std::fprintf(stderr, "reportgen: %s: is one of the files reported on; not written\n",
                   output.c_str());
      return 1;
    }
  std::vector<ReportProblem> problems;
  for (const PathError& e : walk.errors) {
    problems.push_back({e.path, ProblemReason::Unreachable, e.reason});
    failed = true;
  }
  // Results are matched to walk.files by index, so neither list may be reordered or filtered
  // before the loop below.
  std::vector<ImageScan> scans = scanAll(walk.files);
  std::vector<ReportImage> images;
  for (size_t k = 0; k < scans.size(); ++k) {
    ImageScan& scan = scans[k];
    const std::string& path = walk.files[k].path;
    switch (scan.outcome) {
      case ScanOutcome::Scanned: {
        // The facts are moved out of the scan, so from here on they must be read through `image`,
        // as judge does.
        ReportImage image{path, std::move(scan.facts), {}, {}};
        image.verdict = judge(image.facts, table);
        images.push_back(std::move(image));
        break;
      }
      case ScanOutcome::CannotOpen:
        // Not a regular file when opened (swapped since the walk): nothing of the system's.
        if (scan.error != 0) {
          problems.push_back({path, ProblemReason::CannotOpen, std::strerror(scan.error)});
          failed = true;
        }
        break;
      // Too large files and files that are not images are listed as problems but leave the exit
      // status alone, unlike paths that could not be reached or opened.
      case ScanOutcome::TooLarge:
        problems.push_back({path, ProblemReason::TooLarge, ""});
        break;
      case ScanOutcome::NotImage:
        problems.push_back({path, ProblemReason::NotImage, ""});
        break;
    }
  }
  // The groups hold indexes into `images`, so they are computed before the vector is moved into
  // the report, and its order must not change in between.
  const std::vector<std::vector<size_t>> groups = duplicateGroups(images);
  const Report report =
      makeReport(std::move(images), groups, std::move(problems), std::move(listErrors),
                 std::move(table), lists, time, CORVANE_VERSION);
  const std::string text = format == "json" ? reportJson(report) : reportHtml(report);
  if (!writeAll(output, text)) {
    std::fprintf(stderr, "reportgen: %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  // Status 1 can also mean that the report was written but some list, path or file could not be
  // read.
  return failed ? 1 : 0;
}
