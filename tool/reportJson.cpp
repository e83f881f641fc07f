/*
 * Builds the report's JSON document as a tree in memory and then prints it with a writer of its
 * own. reportJson assembles the sections, small helpers turn empty text, null pointers and zero
 * letters into null, and write walks the finished tree, handing keys and strings to jsonString.
 * Objects keep the order in which keys are assigned, so moving an assignment moves that key in the
 * output. Paths stay raw bytes in the tree until jsonString escapes them; the library's own dump
 * throws on invalid UTF-8, so it is used only for values that are neither strings nor containers.
 */
#include "tool/reportJson.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "romfs/fileName.h"
#include "ui/knownWording.h"

using Json = nlohmann::ordered_json;

namespace {

// Six characters and the terminator fit the buffer, which holds for codes up to 0xFFFF.
void appendEscape(std::string& out, unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", code);
  out += text;
}

void write(const Json& j, std::string& out, int depth);

void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

// The caller has already placed the value, and no line break is left after it. A container indents
// its items at depth + 1 and its closing bracket at depth, two spaces a level: an object at depth
// 1 has its keys at four spaces and its brace at two.
void write(const Json& j, std::string& out, int depth) {
  if (j.is_string()) {
    out += jsonString(j.get_ref<const std::string&>());
  } else if (j.is_array()) {
    // Returns before the line breaks below, so an empty array stays on one line.
    if (j.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const Json& item : j) {
      if (!first) out += ',';
      first = false;
      newline(out, depth + 1);
      write(item, out, depth + 1);
    }
    newline(out, depth);
    out += ']';
  } else if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(out, depth + 1);
      out += jsonString(it.key());
      out += ": ";
      write(it.value(), out, depth + 1);
    }
    newline(out, depth);
    out += '}';
  } else {
    // In this document only numbers, booleans and null get here, so dump meets no text that could
    // make it throw.
    out += j.dump();
  }
}

Json text(const std::string& value) { return value.empty() ? Json(nullptr) : Json(value); }
Json name(const char* value) { return value ? Json(value) : Json(nullptr); }
Json letter(char value) { return value ? Json(std::string(1, value)) : Json(nullptr); }

// There is no default label, so a compiler can warn when an enumerator is added; a value not
// listed still ends as "unknown".
const char* statusName(KnownStatus status) {
  switch (status) {
    case KnownStatus::Known:
      return "known";
    case KnownStatus::Altered:
      return "altered";
    case KnownStatus::Unknown:
      break;
  }
  return "unknown";
}

const char* stateName(CoverageState state) {
  switch (state) {
    case CoverageState::Have:
      return "have";
    case CoverageState::Cut:
      return "cut";
    case CoverageState::Altered:
      return "altered";
    case CoverageState::Missing:
      break;
  }
  return "missing";
}

const char* reasonName(ProblemReason reason) {
  switch (reason) {
    case ProblemReason::NotImage:
      return "not-image";
    case ProblemReason::CannotOpen:
      return "cannot-open";
    case ProblemReason::TooLarge:
      return "too-large";
    case ProblemReason::Unreachable:
      break;
  }
  return "unreachable";
}

// The columns of `scan --format json`, in its order, then the table rows the verdict names.
Json imageJson(const Report& report, size_t i) {
  const ReportImage& image = report.images[i];
  const ImageFacts& s = image.facts;
  const std::string r = recordText(s);
  // Only a Known verdict gives name, models and kind, taken from the first matching row. An
  // altered image leaves them null or empty, though any indexes it has still appear under "dumps".
  const KnownDump* dump = image.verdict.status == KnownStatus::Known && !image.dumps.empty()
                              ? &report.table.dumps[image.dumps[0]]
                              : nullptr;
  Json problems = Json::array();
  for (StructurePoint point : s.structure.failed) problems.push_back(structurePointName(point));
  Json j;
  j["path"] = image.path;
  j["size"] = s.size;
  j["sha1"] = sha1Hex(s.hashes);
  j["md5"] = md5Hex(s.hashes);
  j["crc32"] = crc32Hex(s.hashes);
  j["romver"] = text(r);
  // The record is cut by position: "0160EC20020614" gives version "01.60", region "E", machine "C"
  // and date "2002-06-14". The emptiness test must come first, since substr throws when its start
  // lies past the end; a non-empty record needs all fourteen characters.
  j["version"] = r.empty() ? Json(nullptr) : Json(r.substr(0, 2) + "." + r.substr(2, 2));
  j["region"] = r.empty() ? Json(nullptr) : Json(r.substr(4, 1));
  j["regionName"] = r.empty() ? Json(nullptr) : name(regionName(r[4]));
  j["machine"] = r.empty() ? Json(nullptr) : Json(r.substr(5, 1));
  j["machineName"] = r.empty() ? Json(nullptr) : name(machineName(r[5]));
  j["date"] = r.empty() ? Json(nullptr)
                        : Json(r.substr(6, 4) + "-" + r.substr(10, 2) + "-" + r.substr(12, 2));
  j["entries"] = s.structure.entries;
  j["complete"] = s.structure.percentHeld;
  j["problems"] = problems;
  j["status"] = statusName(image.verdict.status);
  j["name"] = dump ? text(dump->name) : Json(nullptr);
  j["models"] = dump ? Json(dump->models) : Json::array();
  j["kind"] = dump ? text(dump->kind) : Json(nullptr);
  j["dumps"] = image.dumps;
  j["cut"] = image.cut;
  return j;
}

Json cellJson(const Report& report, const CoverageCell& cell) {
  const KnownDump& d = report.table.dumps[cell.dump];
  Json j;
  j["dump"] = cell.dump;
  j["name"] = text(d.name);
  j["romver"] = text(d.romver);
  j["version"] = text(cell.version);
  j["region"] = letter(cell.region);
  j["machine"] = letter(cell.machine);
  j["date"] = text(cell.date);
  j["models"] = d.models;
  j["kind"] = text(d.kind);
  j["list"] = text(d.origin);
  j["state"] = stateName(cell.state);
  j["image"] = cell.image ? Json(*cell.image) : Json(nullptr);
  return j;
}

// The caller chooses the key for the index: "dump" for known points, "image" for those of the
// collection.
Json timelineJson(const std::vector<TimelinePoint>& points, const char* indexName) {
  Json all = Json::array();
  for (const TimelinePoint& p : points) {
    Json j;
    j["date"] = p.date;
    j[indexName] = p.index;
    all.push_back(std::move(j));
  }
  return all;
}

}  // namespace

size_t utf8Length(const std::string& bytes, size_t at) {
  return utf8SequenceLength(std::string_view(bytes).substr(at));
}

std::string jsonString(const std::string& bytes) {
  std::string out = "\"";
  for (size_t k = 0; k < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[k]);
    const size_t length = utf8Length(bytes, k);
    // An ASCII byte is a sequence of length 1, so c is 0x80 or more here: a lone 0xE9 becomes
    // 0xDC00 + 0xE9 = 0xDCE9. Only one byte is skipped, so a valid sequence right after it is
    // still found.
    if (length == 0) {
      appendEscape(out, 0xDC00u + c);
      ++k;
      continue;
    }
    // Testing the first byte is enough: in a longer sequence it is at least 0xC2, so it matches
    // none of the escapes and the whole sequence is copied.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      appendEscape(out, c);
    } else {
      out.append(bytes, k, length);
    }
    k += length;
  }
  return out + "\"";
}

std::string reportJson(const Report& report) {
  Json doc;
  doc["program"] = "corvane-tool";
  doc["version"] = report.version;
  doc["time"] = report.time;
  doc["lists"] = report.lists;

  const ReportTotals& t = report.totals;
  Json totals;
  totals["images"] = t.images;
  totals["known"] = t.known;
  totals["altered"] = t.altered;
  totals["unknown"] = t.unknown;
  totals["cut"] = t.cut;
  totals["duplicates"] = t.duplicates;
  totals["freeable"] = t.freeable;
  totals["knownDumps"] = report.table.dumps.size();
  totals["knownHeld"] = t.knownHeld;
  totals["problems"] = t.problems;
  doc["totals"] = totals;

  Json regions = Json::array();
  for (char r : report.coverage.regions) regions.push_back(std::string(1, r));
  Json rows = Json::array();
  for (const CoverageRow& row : report.coverage.rows) {
    Json cells = Json::array();
    // The columns are flattened in order into one list, so a reader tells regions apart by each
    // cell's own "region".
    for (size_t c = 0; c < row.cells.size(); ++c)
      for (const CoverageCell& cell : row.cells[c]) cells.push_back(cellJson(report, cell));
    Json j;
    // Row versions are held as four characters, "0160" becoming "01.60", whereas a cell's version
    // is written as it is held.
    j["version"] = row.version.substr(0, 2) + "." + row.version.substr(2, 2);
    j["dumps"] = std::move(cells);
    rows.push_back(std::move(j));
  }
  Json unplaced = Json::array();
  for (const CoverageCell& cell : report.coverage.unplaced)
    unplaced.push_back(cellJson(report, cell));
  Json coverage;
  coverage["regions"] = std::move(regions);
  coverage["rows"] = std::move(rows);
  coverage["unplaced"] = std::move(unplaced);
  doc["coverage"] = std::move(coverage);

  Json timeline;
  timeline["first"] = text(report.timeline.first);
  timeline["last"] = text(report.timeline.last);
  timeline["known"] = timelineJson(report.timeline.known, "dump");
  timeline["collection"] = timelineJson(report.timeline.collection, "image");
  doc["timeline"] = std::move(timeline);

  Json images = Json::array();
  // The order must stay that of report.images, because the duplicate groups refer to images by
  // index.
  for (size_t i = 0; i < report.images.size(); ++i) images.push_back(imageJson(report, i));
  doc["images"] = std::move(images);

  Json duplicates = Json::array();
  for (const DuplicateGroup& g : report.duplicates) {
    Json j;
    j["images"] = g.images;
    Json paths = Json::array();
    for (size_t i : g.images) paths.push_back(report.images[i].path);
    j["paths"] = std::move(paths);
    j["size"] = g.size;
    j["freeable"] = g.freeable;
    duplicates.push_back(std::move(j));
  }
  doc["duplicates"] = std::move(duplicates);

  Json sets = Json::array();
  for (const ReportSet& s : report.sets) {
    Json j;
    j["name"] = s.name;
    j["present"] = s.present;
    j["missing"] = s.missing;
    j["disagreements"] = s.disagreements;
    j["region"] = s.region.empty() ? Json(nullptr) : Json(s.region);
    sets.push_back(std::move(j));
  }
  doc["sets"] = std::move(sets);

  Json problems = Json::array();
  for (const ReportProblem& p : report.problems) {
    Json j;
    j["path"] = p.path;
    j["reason"] = reasonName(p.reason);
    j["detail"] = text(p.detail);
    problems.push_back(std::move(j));
  }
  // List errors share the array with file problems; the reason "list", which reasonName never
  // returns, tells them apart.
  for (const ListError& e : report.listErrors) {
    Json j;
    j["path"] = e.path;
    j["reason"] = "list";
    j["detail"] = listErrorLine(e);
    problems.push_back(std::move(j));
  }
  doc["problems"] = std::move(problems);

  std::string out;
  write(doc, out, 0);
  return out + "\n";
}
