// The duplicate finder against the floor and against the tools a user would pick instead.
// Each folder holds generated images; every program is timed as a whole run (this program in
// its --find mode, `cat` of every file as the floor, and jdupes, rdfind, fdupes and rmlint when
// they are installed), median of several runs on a warm page cache, and printed as a ratio to
// the floor. Every tool's classes of identical files are checked against the pairwise method
// (every ordered pair of equal-sized files compared byte for byte), and so are the finder's
// ordered pairs. The finder's own time inside its run is printed too: a C++ program's start
// (loading the C++ runtime) costs about a millisecond that a C program like jdupes does not pay.
//   duplicates_bench [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/duplicates.h"
#include "analysis/image.h"
#include "imagegen.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int imageCount = 50;
constexpr size_t MiB = 1u << 20;

using Classes = std::set<std::set<std::string>>;  // file names of each class

struct Folder {
  const char* name;
  const char* target;  // what the finder should reach, as a ratio to the floor
  // Size and content seed of image k; images with equal pairs are identical. A negative seed
  // is shared content whose last byte is -seed.
  size_t (*size)(int k);
  int (*seed)(int k);
};

constexpr size_t whole(int) { return 4 * MiB; }

const Folder folders[] = {
    {"all differ early", "no slower than jdupes", whole, [](int k) { return k + 1; }},
    {"all differ only in the last byte", "<= 0.1x", whole, [](int k) { return -(k + 1); }},
    {"25 identical pairs", "<= 1.05x", whole, [](int k) { return k % 25 + 1; }},
    {"all 50 identical", "<= 1.05x", whole, [](int) { return 1; }},
    // Five sizes from 256 KiB to 4 MiB; in each, four differ early, two are identical and
    // four differ only in the last byte.
    {"mixed sizes", "<= 0.5x", [](int k) -> size_t { return k % 5 == 0 ? MiB / 4 : (k % 5) * MiB; },
     [](int k) {
       const int variant = k / 5;
       return variant < 4 ? k + 1 : variant < 6 ? 1000 + k % 5 : -(variant + 1);
     }},
};

std::string imageName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "img%02d.bin", k);
  return name;
}

std::vector<std::string> listOf(const fs::path& folder) {
  std::vector<std::string> list;
  for (int k = 0; k < imageCount; ++k) list.push_back((folder / imageName(k)).string());
  return list;
}

void writeFolder(const fs::path& path, const Folder& folder) {
  fs::create_directories(path);
  const std::vector<std::string> list = listOf(path);
  for (int k = 0; k < imageCount; ++k) {
    const size_t size = folder.size(k);
    const int seed = folder.seed(k);
    std::vector<uint8_t> bytes =
        imagegen::seededBytes(static_cast<uint32_t>(seed > 0 ? seed : 99), size);
    if (seed < 0) bytes.back() = static_cast<uint8_t>(-seed);
    imagegen::writeFile(list[k], bytes);
  }
}

// The pairwise method: every ordered pair (i, j), i != j, of files of equal size at most
// MAX_IMAGE_SIZE whose bytes are the same, in double-loop order. Run in a child (--pairwise),
// so that the images it holds never count in the peak memory of the runs timed here.
std::vector<std::pair<size_t, size_t>> pairwise(const std::vector<std::string>& paths) {
  std::vector<std::vector<uint8_t>> images(paths.size());
  std::vector<bool> loaded(paths.size());
  for (size_t k = 0; k < paths.size(); ++k)
    loaded[k] = loadImage(paths[k], images[k]) == LoadResult::Loaded;
  const size_t n = paths.size();
  std::vector<std::vector<bool>> same(n, std::vector<bool>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      same[i][j] = same[j][i] = loaded[i] && loaded[j] && images[i] == images[j];
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (same[i][j]) pairs.push_back({i, j});
  return pairs;
}

std::vector<std::pair<size_t, size_t>> pairsOfText(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> pairs;
  std::istringstream in(text);
  for (size_t i, j; in >> i >> j;) pairs.push_back({i, j});
  return pairs;
}

Classes classesOfPairs(const std::vector<std::pair<size_t, size_t>>& pairs,
                       const std::vector<std::string>& paths) {
  std::map<size_t, std::set<std::string>> byFirst;
  for (const auto& [i, j] : pairs) {
    std::set<std::string>& members = byFirst[std::min(i, j)];
    members.insert(fs::path(paths[i]).filename().string());
    members.insert(fs::path(paths[j]).filename().string());
  }
  // A class is keyed by each member lower than another; keep the largest set per member.
  Classes classes;
  for (const auto& [first, members] : byFirst) {
    bool inside = false;
    for (const auto& c : classes) inside = inside || c.count(*members.begin()) != 0;
    if (!inside) classes.insert(members);
  }
  return classes;
}

// Classes from a listing of paths in groups separated by blank lines (jdupes, fdupes, rmlint's
// fdupes output, and this program's --find mode).
Classes classesOfBlocks(const std::string& text) {
  Classes classes;
  std::set<std::string> current;
  std::istringstream in(text);
  for (std::string line;;) {
    const bool more = static_cast<bool>(std::getline(in, line));
    if (more && !line.empty() && line[0] == '#') continue;  // this program's own note of its time
    if (!more || line.empty()) {
      if (current.size() > 1) classes.insert(current);
      current.clear();
      if (!more) break;
      continue;
    }
    current.insert(fs::path(line).filename().string());
  }
  return classes;
}

// rdfind's results file: a DUPTYPE_FIRST_OCCURRENCE line opens a class, and the
// DUPTYPE_WITHIN_SAME_TREE lines after it belong to it; the name is the eighth field.
Classes classesOfRdfind(const std::string& text) {
  Classes classes;
  std::set<std::string> current;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string type, skip, name;
    fields >> type;
    for (int k = 0; k < 6; ++k) fields >> skip;
    std::getline(fields >> std::ws, name);
    if (type == "DUPTYPE_FIRST_OCCURRENCE") {
      if (current.size() > 1) classes.insert(current);
      current.clear();
    }
    current.insert(fs::path(name).filename().string());
  }
  if (current.size() > 1) classes.insert(current);
  return classes;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Run {
  double ms = 0;
  double workMs = 0;  // what the program says its work took, when it says so
  bool ok = false;
};

// One run of `args` with its standard output in `out` (or /dev/null), wall time and peak
// memory of the child.
Run runOnce(const std::vector<std::string>& args, const std::string& out, const fs::path& cwd) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string here = fs::current_path().string();
  fs::current_path(cwd);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
      run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Median of `runs` runs after one that warms up; the output of the last is left in `out`.
Run timed(const std::vector<std::string>& args, const std::string& out, const fs::path& cwd,
          int runs) {
  Run warm = runOnce(args, out, cwd);
  if (!warm.ok) return warm;
  std::vector<Run> all;
  std::vector<double> work;
  for (int k = 0; k < runs; ++k) {
    all.push_back(runOnce(args, out, cwd));
    const std::string text = out.empty() ? "" : readText(out);
    const size_t at = text.find("# work ");
    if (at != std::string::npos) work.push_back(std::atof(text.c_str() + at + 7));
  }
  std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  Run median = all[all.size() / 2];
  std::sort(work.begin(), work.end());
  if (!work.empty()) median.workMs = work[work.size() / 2];
  return median;
}

bool installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string describe(const Classes& classes) {
  size_t files = 0;
  for (const auto& c : classes) files += c.size();
  return std::to_string(classes.size()) + " classes, " + std::to_string(files) + " files";
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode: the finder as a program of its own, printing its classes like jdupes does.
  if (argc == 3 && std::strcmp(argv[1], "--find") == 0) {
    const std::vector<std::string> list = listOf(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::vector<size_t>> groups = findDuplicateGroups(list, MAX_IMAGE_SIZE);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const std::vector<size_t>& group : groups) {
      for (size_t k : group) std::printf("%s\n", list[k].c_str());
      std::printf("\n");
    }
    std::printf("# work %.3f ms\n", ms);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
    findDuplicateGroups(listOf(argv[2]), MAX_IMAGE_SIZE);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) std::printf("%ld\n", std::stol(line.substr(6)));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--pairwise") == 0) {
    for (const auto& [i, j] : pairwise(listOf(argv[2]))) std::printf("%zu %zu\n", i, j);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path root =
      fs::temp_directory_path() / ("corvane-duplicates-bench-" + std::to_string(getpid()));
  const fs::path scratch = root / "out";
  fs::create_directories(scratch);

  struct Tool {
    std::string name;
    std::vector<std::string> args;  // the folder is appended
    Classes (*parse)(const std::string&);
    bool readsFile;  // its classes are in scratch/<name>.txt rather than on its output
  };
  const std::string rdfindOut = (scratch / "rdfind.txt").string();
  const std::string rmlintOut = (scratch / "rmlint.txt").string();
  std::vector<Tool> tools = {{"corvane", {self, "--find"}, classesOfBlocks, false}};
  for (Tool peer : std::vector<Tool>{
           {"jdupes", {"jdupes", "-q"}, classesOfBlocks, false},
           {"rdfind", {"rdfind", "-outputname", rdfindOut}, classesOfRdfind, true},
           {"fdupes", {"fdupes", "-q"}, classesOfBlocks, false},
           {"rmlint", {"rmlint", "-o", "fdupes:" + rmlintOut}, classesOfBlocks, true}})
    if (installed(peer.name))
      tools.push_back(peer);
    else
      std::printf("(%s is not installed: scripts/setup.sh --bench installs it)\n",
                  peer.name.c_str());

  bool allSame = true;
  std::printf("whole runs, median of %d, warm page cache; ratio to `cat` of every file\n", runs);
  for (const Folder& folder : folders) {
    const fs::path path = root / "images";
    fs::remove_all(path);
    writeFolder(path, folder);
    const std::vector<std::string> list = listOf(path);
    uint64_t bytes = 0;
    for (const std::string& p : list) bytes += fs::file_size(p);

    const std::string pairsOut = (scratch / "pairwise.txt").string();
    if (!runOnce({self, "--pairwise", path.string()}, pairsOut, scratch).ok) return 1;
    const std::vector<std::pair<size_t, size_t>> expected = pairsOfText(readText(pairsOut));
    std::vector<std::pair<size_t, size_t>> found;
    for (const DuplicatePair& p : findDuplicatePairs(list, MAX_IMAGE_SIZE))
      found.push_back({p.i, p.j});
    const Classes reference = classesOfPairs(expected, list);
    const bool pairsSame = found == expected;
    allSame = allSame && pairsSame;

    std::vector<std::string> catArgs = {"cat"};
    catArgs.insert(catArgs.end(), list.begin(), list.end());
    const Run floor = timed(catArgs, "", path, runs);
    std::printf("\n%s (%d files, %.0f MiB; %s; finder target %s)\n", folder.name, imageCount,
                static_cast<double>(bytes) / MiB, describe(reference).c_str(), folder.target);
    std::printf("  %-8s %8.2f ms  1.000x\n", "cat", floor.ms);
    const std::string peakOut = (scratch / "peak.txt").string();
    runOnce({self, "--peak", path.string()}, peakOut, scratch);
    std::printf(
        "  ordered pairs of the finder %s the pairwise method's (%zu pairs); its peak "
        "memory %s KiB\n",
        pairsSame ? "equal" : "DIFFER FROM", expected.size(),
        std::to_string(std::atol(readText(peakOut).c_str())).c_str());
    for (const Tool& tool : tools) {
      std::vector<std::string> args = tool.args;
      args.push_back(path.string());
      const std::string out = (scratch / (tool.name + ".txt")).string();
      const Run run = timed(args, tool.readsFile ? "" : out, scratch, runs);
      const Classes got = run.ok ? tool.parse(readText(out)) : Classes{};
      const bool same = run.ok && got == reference;
      allSame = allSame && same;
      std::printf("  %-8s %8.2f ms  %.3fx  %s\n", tool.name.c_str(), run.ms,
                  floor.ms > 0 ? run.ms / floor.ms : 0.0,
                  !run.ok ? "FAILED"
                  : same  ? "same classes"
                          : ("OTHER CLASSES: " + describe(got)).c_str());
      if (run.workMs > 0)
        std::printf("  %-8s %8.2f ms  %.3fx  (its finding alone, without the program's start)\n",
                    "", run.workMs, floor.ms > 0 ? run.workMs / floor.ms : 0.0);
    }
  }
  fs::remove_all(root);
  std::printf("\n%s\n", allSame ? "every tool found the same identical files"
                                : "some tool found other identical files");
  return allSame ? 0 : 1;
}
