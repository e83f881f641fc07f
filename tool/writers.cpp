#include "tool/writers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/terminal.h"
#include "tool/toolTexts.h"
#include "ui/knownWording.h"

Format formatNamed(const std::string& name) {
  return name == "json" ? Format::Json : name == "csv" ? Format::Csv : Format::Table;
}

std::string joined(const std::vector<std::string>& items, const char* between) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : between) + item;
  return out;
}

std::string dumpJson(const Json& j) {
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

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
    text = value.dump();
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void writeTable(const std::vector<std::vector<std::string>>& lines) {
  std::vector<size_t> widths;
  for (const auto& line : lines)
    for (size_t c = 0; c < line.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], line[c].size());
    }
  for (const auto& line : lines) {
    std::string out;
    for (size_t c = 0; c < line.size(); ++c) {
      out += line[c];
      if (c + 1 < line.size()) out += std::string(widths[c] - line[c].size() + 2, ' ');
    }
    std::printf("%s\n", out.c_str());
  }
}

void reportFailure(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, texts::failureLine, path.c_str(), reason.c_str());
}

void reportErrors(const std::vector<PathError>& errors) {
  for (const PathError& e : errors) reportFailure(e.path, std::strerror(e.error));
}

void reportArchiveFaults(const Walk& walk, bool& failed) {
  for (const ArchiveFault& f : walk.archiveFaults)
    reportFailure(f.path,
                  f.error != 0 ? std::strerror(f.error) : texts::archiveFaultText(f.outcome));
  if (!walk.archiveFaults.empty()) failed = true;
}

void reportMemberFaults(const CollectionScan& found, bool& failed) {
  for (const MemberFault& f : found.unreadableMembers)
    reportFailure(f.path, texts::memberFaultText(f.status));
  if (!found.unreadableMembers.empty()) failed = true;
}

KnownTable loadTable(const std::vector<std::string>& lists, bool& failed) {
  std::vector<ListError> errors;
  KnownTable table = loadKnownTable(lists, errors);
  for (const ListError& e : errors)
    std::fprintf(stderr, texts::listFailureLine, listErrorLine(e).c_str());
  if (!errors.empty()) failed = true;
  return table;
}

CollectionScan scanPaths(const Walk& walk, const KnownTable& table, HashNeed need, bool& failed) {
  reportErrors(walk.errors);
  if (!walk.errors.empty()) failed = true;
  reportArchiveFaults(walk, failed);
  bool shown = false;
  ScanProgress progress;
  if (platform::stderrIsTerminal())
    progress = [&](size_t filesDone, uint64_t bytesDone) {
      std::fprintf(stderr, texts::progressLine, filesDone, walk.files.size(),
                   static_cast<unsigned long long>(bytesDone >> 20));
      shown = true;
    };
  CollectionScan found = scanCollection(walk, table, need, progress);
  if (shown) std::fprintf(stderr, texts::progressBlank, "");
  reportErrors(found.unreadable);
  if (!found.unreadable.empty()) failed = true;
  reportMemberFaults(found, failed);
  return found;
}

std::vector<std::string> matchNames(const CollectionImage& image) {
  std::vector<std::string> names;
  for (const KnownDump& d : image.verdict.matches) names.push_back(dumpLabel(d));
  return names;
}
