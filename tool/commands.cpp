// Every command first finds the images under the paths given (walk, then one parallel read of
// every candidate) and judges them against the known table; then it writes its own rows.
#include "tool/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "analysis/knownDumps.h"
#include "corvane_version.h"
#include "platform/files.h"
#include "tool/scanAll.h"
#include "tool/walk.h"
#include "ui/knownWording.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

void reportFailure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "corvane-tool: %s: %s\n", path.c_str(), reason.c_str());
}

// whole() looks at the failed structure points alone and not at the verdict, so callers test
// completeness and status separately.
struct Row {
  std::string path;
  ImageFacts facts;
  Verdict verdict;
  bool whole() const { return facts.structure.failed.empty(); }
};

std::vector<std::string> problemsOf(const Row& row) {
  std::vector<std::string> names;
  for (StructurePoint point : row.facts.structure.failed)
    names.push_back(structurePointName(point));
  return names;
}

// What the lists, the walk and the scan gave a command. Each row's verdict was judged against this
// same table, so the two belong together. failed ends up in the exit status; rows found in spite
// of it are still used.
struct Found {
  KnownTable table;
  std::vector<Row> rows;  // images only, sorted by path
  bool failed = false;    // something could not be read
};

// A list error is printed and marked, but the table is still returned, so the command goes on with
// what was loaded. failed is set to true and not reset, so an earlier failure held in the caller's
// flag survives.
KnownTable loadTable(const ToolOptions& options, bool& failed) {
  std::vector<ListError> errors;
  KnownTable table = loadKnownTable(options.known, errors);
  for (const ListError& e : errors)
    std::fprintf(stderr, "corvane-tool: %s\n", listErrorLine(e).c_str());
  if (!errors.empty()) failed = true;
  return table;
}

// The table is loaded first because rows are judged against it as they are made. Trouble with a
// list, a path or one file is reported and marked in failed, and the remaining files are still
// handled.
Found findImages(const ToolOptions& options) {
  Found found;
  found.table = loadTable(options, found.failed);
  Walk walk = findCandidates(options.paths, options.recursive);
  for (const PathError& error : walk.errors) reportFailure(error.path, error.reason);
  if (!walk.errors.empty()) found.failed = true;
  std::vector<ImageScan> scans = scanAll(walk.files);
  // scans[k] belongs to walk.files[k]: the path comes from the walk and the facts from the scan,
  // so scanAll has to keep both order and count.
  for (size_t k = 0; k < scans.size(); ++k) {
    ImageScan& scan = scans[k];
    if (scan.outcome == ScanOutcome::CannotOpen) {
      // Not a regular file when opened (swapped since the walk): no error of the system.
      if (scan.error != 0) {
        reportFailure(walk.files[k].path, std::strerror(scan.error));
        found.failed = true;
      }
      continue;
    }
    if (scan.outcome != ScanOutcome::Scanned) continue;
    // The facts are moved into the row and judged there, so scan.facts must not be used after this
    // line.
    Row row{walk.files[k].path, std::move(scan.facts), {}};
    row.verdict = judge(row.facts, found.table);
    found.rows.push_back(std::move(row));
  }
  return found;
}

const char* statusText(KnownStatus status) {
  switch (status) {
    case KnownStatus::Known:
      return "known";
    case KnownStatus::Altered:
      return "altered";
    default:
      return "unknown";
  }
}

// The separator is added once out holds text, so a CSV line relies on its first field, the path,
// not being empty.
std::string joined(const std::vector<std::string>& items, const char* between) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : between) + item;
  return out;
}

// Gives null for unknown and altered images, so callers cannot take a record's owner for the
// image's own name. With several matches the first one counts. The pointer leads into the row and
// is good only as long as the row is.
const KnownDump* knownDumpOf(const Row& row) {
  return row.verdict.status == KnownStatus::Known && !row.verdict.matches.empty()
             ? &row.verdict.matches[0]
             : nullptr;
}

// Header and field order of the CSV. scanCommand looks up each of these names in the object
// columnsOf builds, so a name added here needs its key there too.
const std::vector<std::string> columnNames = {
    "path",     "size",       "sha1",    "md5",         "crc32", "romver",  "version",
    "region",   "regionName", "machine", "machineName", "date",  "entries", "complete",
    "problems", "status",     "name",    "models",      "kind"};

// The columns of scan, in the order of columnNames: JSON values (null where there is none).
Json columnsOf(const Row& row) {
  const ImageFacts& s = row.facts;
  // The record is cut up by position below, so it must hold 14 characters. For example,
  // 0160JC20011004 gives version 01.60, region J, machine C and date 2001-10-04. Without a record
  // all of these columns are null.
  const std::optional<std::string> r =
      s.record ? std::optional<std::string>(std::string(s.record->begin(), s.record->end()))
               : std::nullopt;
  // These two turn an empty text or a null pointer into JSON null, so a dump without a kind, or a
  // letter without a name, reads as having no value.
  auto text = [](const std::string& value) { return value.empty() ? Json(nullptr) : Json(value); };
  auto name = [](const char* value) { return value ? Json(value) : Json(nullptr); };
  const KnownDump* dump = knownDumpOf(row);
  Json j;
  j["path"] = row.path;
  j["size"] = s.size;
  j["sha1"] = sha1Hex(s.hashes);
  j["md5"] = md5Hex(s.hashes);
  j["crc32"] = crc32Hex(s.hashes);
  j["romver"] = r ? Json(*r) : Json(nullptr);
  j["version"] = r ? Json(r->substr(0, 2) + "." + r->substr(2, 2)) : Json(nullptr);
  j["region"] = r ? Json(r->substr(4, 1)) : Json(nullptr);
  j["regionName"] = r ? name(regionName((*r)[4])) : Json(nullptr);
  j["machine"] = r ? Json(r->substr(5, 1)) : Json(nullptr);
  j["machineName"] = r ? name(machineName((*r)[5])) : Json(nullptr);
  j["date"] =
      r ? Json(r->substr(6, 4) + "-" + r->substr(10, 2) + "-" + r->substr(12, 2)) : Json(nullptr);
  j["entries"] = s.structure.entries;
  j["complete"] = s.structure.percentHeld;
  j["problems"] = problemsOf(row);
  j["status"] = statusText(row.verdict.status);
  j["name"] = dump ? text(dump->name) : Json(nullptr);
  // Stays an array even when no dump is known, so a reader of the JSON can loop over it without
  // testing for null.
  j["models"] = dump ? Json(dump->models) : Json::array();
  j["kind"] = dump ? text(dump->kind) : Json(nullptr);
  return j;
}

std::string dumpJson(const Json& j) {
  // Paths are bytes, not always UTF-8: such bytes come out as U+FFFD rather than stopping.
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

// A JSON value as one CSV field: texts as they are, arrays joined by blanks, null empty.
std::string csvField(const Json& value) {
  std::string text;
  if (value.is_null()) return "";
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_array()) {
    std::vector<std::string> items;
    for (const Json& item : value) items.push_back(item.get<std::string>());
    text = joined(items, " ");
  } else {
    // Numbers are written as JSON writes them.
    text = value.dump();
  }
  // Quotes are added just where a comma, a quote or a line end would split the field. A quote
  // inside is doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Two passes: the widest cell of each column has to be known before the first line can be padded.
// Widths count bytes, not the characters shown.
void writeTable(const std::vector<std::vector<std::string>>& lines) {
  std::vector<size_t> widths;
  for (const auto& line : lines)
    for (size_t c = 0; c < line.size(); ++c) {
      // A line longer than those before it adds its columns here, so lines may differ in length.
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], line[c].size());
    }
  for (const auto& line : lines) {
    std::string out;
    for (size_t c = 0; c < line.size(); ++c) {
      out += line[c];
      // The last cell gets no padding, so lines have no trailing blanks. In a column 7 wide, a
      // cell of 4 bytes is followed by 7 - 4 + 2 = 5 blanks; the width is the column's maximum, so
      // the subtraction cannot go below zero.
      if (c + 1 < line.size()) out += std::string(widths[c] - line[c].size() + 2, ' ');
    }
    std::printf("%s\n", out.c_str());
  }
}

std::vector<std::string> matchNames(const Row& row) {
  std::vector<std::string> names;
  for (const KnownDump& d : row.verdict.matches) names.push_back(dumpLabel(d));
  return names;
}

// For people: the known dump's name, or whose record an altered image carries.
std::string nameColumn(const Row& row) {
  if (row.verdict.matches.empty()) return "-";
  const std::string names = joined(matchNames(row), ", ");
  return row.verdict.status == KnownStatus::Altered ? "record of " + names : names;
}

int exitStatus(bool failed) { return failed ? 1 : 0; }

}  // namespace

// A format other than json or csv falls through to the table. With no images the JSON is an empty
// array, and the CSV and the table still print their headers. Unknown or incomplete images do not
// change the status.
int scanCommand(const ToolOptions& options) {
  const Found found = findImages(options);
  if (options.format == "json") {
    Json all = Json::array();
    for (const Row& row : found.rows) all.push_back(columnsOf(row));
    std::printf("%s\n", dumpJson(all).c_str());
  } else if (options.format == "csv") {
    std::printf("%s\n", joined(columnNames, ",").c_str());
    for (const Row& row : found.rows) {
      const Json columns = columnsOf(row);
      std::vector<std::string> fields;
      for (const std::string& name : columnNames) fields.push_back(csvField(columns[name]));
      std::printf("%s\n", joined(fields, ",").c_str());
    }
  } else {
    std::vector<std::vector<std::string>> lines = {{"PATH", "SIZE", "VERSION", "REGION", "MACHINE",
                                                    "DATE", "ENTRIES", "HELD", "PROBLEMS", "STATUS",
                                                    "NAME"}};
    for (const Row& row : found.rows) {
      const Json j = columnsOf(row);
      // Asking a null for a string would throw, so missing values become a dash here. Size,
      // entries and percentage are numbers and are taken from the facts instead.
      auto text = [](const Json& v) {
        return v.is_null() ? std::string("-") : v.get<std::string>();
      };
      lines.push_back(
          {row.path, std::to_string(row.facts.size), text(j["version"]), text(j["region"]),
           text(j["machine"]), text(j["date"]), std::to_string(row.facts.structure.entries),
           std::to_string(row.facts.structure.percentHeld) + "%",
           row.whole() ? "-" : joined(problemsOf(row), ","), text(j["status"]), nameColumn(row)});
    }
    writeTable(lines);
  }
  return exitStatus(found.failed);
}

// Status 0 needs every image known and whole, and no failure to read. When no image is found and
// nothing failed, the status is 0 as well.
int verifyCommand(const ToolOptions& options) {
  const Found found = findImages(options);
  bool allGood = true;
  for (const Row& row : found.rows) {
    const Verdict& v = row.verdict;
    if (v.status == KnownStatus::Known) {
      std::printf("OK %s %s\n", row.path.c_str(), dumpLabel(v.matches[0]).c_str());
    } else if (v.status == KnownStatus::Altered) {
      const std::vector<std::string> names = matchNames(row);
      std::printf("ALTERED %s (record of %s)\n", row.path.c_str(), joined(names, ", ").c_str());
      allGood = false;
    } else {
      std::printf("UNKNOWN %s\n", row.path.c_str());
      allGood = false;
    }
    // Tested apart from the status, so one image can get two lines, for example OK and then
    // INCOMPLETE.
    if (!row.whole()) {
      std::printf("INCOMPLETE %s %s\n", row.path.c_str(), joined(problemsOf(row), ", ").c_str());
      allGood = false;
    }
  }
  return exitStatus(found.failed || !allGood);
}

namespace {

// Whether two files hold the same bytes, read piece by piece.
bool sameContents(const std::string& a, const std::string& b, std::vector<uint8_t>& pieceA,
                  std::vector<uint8_t>& pieceB) {
  std::FILE* fa = platform::openRegularFile(a);
  std::FILE* fb = platform::openRegularFile(b);
  // If either file cannot be opened the answer is false, so it is not listed as a copy of the
  // other.
  bool same = fa && fb;
  while (same) {
    const size_t ga = std::fread(pieceA.data(), 1, pieceA.size(), fa);
    const size_t gb = std::fread(pieceB.data(), 1, pieceB.size(), fb);
    // The counts are compared first, so std::equal looks only at bytes that both reads filled in.
    same = ga == gb &&
           std::equal(pieceA.begin(), pieceA.begin() + static_cast<long>(ga), pieceB.begin());
    // Files that end together give two empty reads, which compare equal and leave same true. A
    // file of 1.5 MiB takes three rounds with pieces of 1 MiB: a full one, a half one and an empty
    // one.
    if (ga == 0 || gb == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

}  // namespace

int dupesCommand(const ToolOptions& options) {
  const Found found = findImages(options);
  // Files of one size and SHA-1 are only candidates: each is compared byte for byte with the
  // first of each class so far, since a hostile collection can hold colliding files.
  std::map<std::pair<uint64_t, std::string>, std::vector<size_t>> bySha1;
  for (size_t k = 0; k < found.rows.size(); ++k)
    bySha1[{found.rows[k].facts.size, sha1Hex(found.rows[k].facts.hashes)}].push_back(k);
  // Allocated once and reused for every comparison.
  std::vector<uint8_t> pieceA(1 << 20), pieceB(1 << 20);
  std::vector<std::vector<std::string>> groups;
  for (const auto& [key, members] : bySha1) {
    // An image with no partner in size and SHA-1 is not opened again.
    if (members.size() < 2) continue;
    std::vector<std::vector<std::string>> classes;
    // Comparing with one member of a class is enough, since all its members hold the same bytes.
    // If A and C are equal and B differs, the classes become {A, C} and {B}, and only the first is
    // listed as a group.
    for (size_t k : members) {
      const std::string& path = found.rows[k].path;
      auto match = std::find_if(classes.begin(), classes.end(), [&](const auto& c) {
        return sameContents(c[0], path, pieceA, pieceB);
      });
      if (match == classes.end())
        classes.push_back({path});
      else
        match->push_back(path);
    }
    for (auto& c : classes)
      if (c.size() > 1) groups.push_back(std::move(c));
  }
  // Each group is sorted before the groups are, because the second sort compares their first
  // paths.
  for (auto& g : groups) std::sort(g.begin(), g.end(), pathOrder);
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return pathOrder(a[0], b[0]); });
  if (options.format == "json") {
    std::printf("%s\n", dumpJson(Json(groups)).c_str());
  } else {
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) std::printf("\n");
      for (const std::string& path : groups[g]) std::printf("%s\n", path.c_str());
    }
  }
  return exitStatus(found.failed);
}

namespace {

// A canonical name comes from a list and may be hostile: only a plain name stays in its folder.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Without apply this is a dry run: it makes the same checks and prints the same lines but moves
// nothing. A refused file does not stop the others, but it makes the status 1.
int renameCommand(const ToolOptions& options) {
  const Found found = findImages(options);
  bool refused = false;
  std::map<std::string, std::string> taken;  // new path -> old path renamed to it in this run
  for (const Row& row : found.rows) {
    const KnownDump* dump = knownDumpOf(row);
    if (!dump || dump->name.empty()) continue;  // no list names it: no name to give
    const fs::path old(row.path);
    // The file already has its name, so it is passed over without a line.
    if (old.filename().string() == dump->name) continue;
    std::error_code error;
    // A link is not the dump: renaming it would leave the file under its old name.
    if (fs::is_symlink(fs::symlink_status(old, error))) continue;
    // Only reports and marks the refusal; the caller must still continue to the next row.
    auto refuse = [&](const std::string& why) {
      reportFailure(row.path, "not renamed, " + why);
      refused = true;
    };
    if (!isPlainFileName(dump->name)) {
      refuse("\"" + dump->name + "\" is not a plain file name");
      continue;
    }
    // The new name goes into the file's own folder, so a rename does not move a file elsewhere.
    const std::string target = (old.parent_path() / dump->name).string();
    // Needed above all in a dry run, where the disk does not show the earlier renames. If a.bin
    // and b.bin in one folder are both known as x.bin, a.bin gets the name and b.bin is refused.
    const auto byThisRun = taken.find(target);
    if (byThisRun != taken.end()) {
      refuse(target + " is the new name of " + byThisRun->second);
      continue;
    }
    // On a file system that ignores letter case the new name may be this very file.
    const bool exists = fs::exists(fs::symlink_status(target, error));
    if (exists && !fs::equivalent(old, target, error)) {
      refuse(target + " exists already");
      continue;
    }
    if (options.apply) {
      std::string reason;
      if (!platform::renameNoReplace(row.path, target, reason)) {
        refuse(reason);
        continue;
      }
    }
    // Recorded only once the rename is done or, in a dry run, would be tried, so a refused file
    // does not keep the name from a later one.
    taken[target] = row.path;
    std::printf("%s -> %s\n", row.path.c_str(), target.c_str());
  }
  return exitStatus(found.failed || refused);
}

int missingCommand(const ToolOptions& options) {
  const Found found = findImages(options);
  // A row is found when some image has its bytes: the verdict's rows are copies, told by hashes.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> present;
  // The name is part of the key, so rows that share hashes but differ in name are told apart.
  auto keyOf = [](const KnownDump& d) { return std::make_tuple(d.sha1, d.md5, d.crc32, d.name); };
  for (const Row& row : found.rows)
    if (row.verdict.status == KnownStatus::Known)
      for (const KnownDump& d : row.verdict.matches) present.insert(keyOf(d));
  // Follows the table's order. An altered image does not count as having its dump, and missing
  // dumps do not change the status.
  for (const KnownDump& d : found.table.dumps) {
    if (present.count(keyOf(d))) continue;
    std::printf("%s %s %s\n", dumpLabel(d).c_str(), d.romver.empty() ? "-" : d.romver.c_str(),
                d.models.empty() ? "-" : joined(d.models, " ").c_str());
  }
  return exitStatus(found.failed);
}

namespace {

// Reads the input once and appends to a new string, so the ampersands it writes are not escaped
// again. Both kinds of quote are replaced, which lets the result stand in an attribute as well as
// in text.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Needs no image files, only the table. After a list error the document is still written to its
// end with the rows that were loaded, and the status is 1.
int datCommand(const ToolOptions& options) {
  bool failed = false;
  const KnownTable table = loadTable(options, failed);
  std::printf(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n"
      "\t<header>\n"
      "\t\t<name>Sony - PlayStation 2 - BIOS (corvane-tool)</name>\n"
      "\t\t<description>Known PS2 boot-ROM dumps</description>\n"
      "\t\t<version>" CORVANE_VERSION
      "</version>\n"
      "\t\t<author>corvane-tool</author>\n"
      "\t</header>\n");
  for (const KnownDump& d : table.dumps) {
    const std::string file = dumpLabel(d);  // its name, or what stands for one
    std::string game = file;
    // The game is named after the file without its ending: x.bin gives x. A name that is just .bin
    // is kept, since nothing would remain, and the comparison minds letter case.
    if (game.size() > 4 && game.compare(game.size() - 4, 4, ".bin") == 0)
      game.resize(game.size() - 4);
    std::string description = file;
    if (!d.romver.empty()) description += " (" + d.romver + ")";
    if (!d.models.empty()) description += " " + joined(d.models, " ");
    std::string rom = "\t\t<rom name=\"" + xmlEscaped(file) + "\"";
    // Size and hashes are optional in a row; an attribute without a value is left out, not written
    // empty.
    if (d.size) rom += " size=\"" + std::to_string(*d.size) + "\"";
    if (!d.crc32.empty()) rom += " crc=\"" + xmlEscaped(d.crc32) + "\"";
    if (!d.md5.empty()) rom += " md5=\"" + xmlEscaped(d.md5) + "\"";
    if (!d.sha1.empty()) rom += " sha1=\"" + xmlEscaped(d.sha1) + "\"";
    std::printf("\t<game name=\"%s\">\n\t\t<description>%s</description>\n%s/>\n\t</game>\n",
                xmlEscaped(game).c_str(), xmlEscaped(description).c_str(), rom.c_str());
  }
  std::printf("</datafile>\n");
  return exitStatus(failed);
}
