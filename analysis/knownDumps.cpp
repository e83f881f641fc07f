// Known dumps: the CSV and DAT readers, the embedded table and the verdict.
#include "analysis/knownDumps.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "analysis/image.h"
#include "analysis/imageFile.h"
#include "platform/hashes.h"
#include "platform/xml.h"

namespace {

// The built-in table's bytes, generated from data/known-dumps.csv at build time.
const unsigned char knownDumpsData[] = {
#include "knownDumpsData.inc"
};

constexpr const char* csvHeader = "sha1,md5,crc32,size,name,romver,models,kind,sources,note";
constexpr size_t csvColumns = 10;

std::string hexOf(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t k = 0; k < count; ++k) {
    out += digits[bytes[k] >> 4];
    out += digits[bytes[k] & 0xF];
  }
  return out;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isHex(const std::string& text, size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

std::optional<uint64_t> decimal(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

// Checks and normalises the hash and size fields of a row; the name of the first bad field.
std::optional<std::string> settle(KnownDump& dump, const std::string& sizeText) {
  dump.sha1 = lower(dump.sha1);
  dump.md5 = lower(dump.md5);
  dump.crc32 = lower(dump.crc32);
  if (!dump.sha1.empty() && !isHex(dump.sha1, 40)) return "sha1";
  if (!dump.md5.empty() && !isHex(dump.md5, 32)) return "md5";
  if (!dump.crc32.empty() && !isHex(dump.crc32, 8)) return "crc32";
  if (!sizeText.empty()) {
    dump.size = decimal(sizeText);
    if (!dump.size) return "size";
  }
  if (!dump.romver.empty() && dump.romver.size() != VERSION_RECORD_SIZE) return "romver";
  return std::nullopt;
}

// Splits one CSV line; false when a quoted field does not close.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false;
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted) {
      if (c != '"')
        fields.back() += c;
      else if (k + 1 < line.size() && line[k + 1] == '"')
        fields.back() += line[++k];
      else
        quoted = false;
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

bool readWhole(const std::string& path, std::string& text, ListError& error) {
  errno = 0;
  const FileHandle file = openImageFile(path);
  if (!file) {
    error.detail = std::strerror(errno ? errno : EINVAL);
    return false;
  }
  const int64_t size = getFileSize(file.get());
  if (size < 0) {
    error.detail = std::strerror(errno ? errno : EIO);
    return false;
  }
  if (static_cast<uint64_t>(size) > MAX_KNOWN_LIST_SIZE) {
    error.problem = ListProblem::TooLarge;
    return false;
  }
  text.resize(static_cast<size_t>(size));
  if (std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
    error.detail = std::strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

// Whether `dumps` holds a row of the same name (or, for rows without a name, the same hashes).
bool sameName(const std::vector<KnownDump>& dumps, const KnownDump& dump) {
  return std::any_of(dumps.begin(), dumps.end(), [&](const KnownDump& d) {
    return d.name == dump.name &&
           (!d.name.empty() || (d.sha1 == dump.sha1 && d.md5 == dump.md5 && d.crc32 == dump.crc32));
  });
}

}  // namespace

std::string sha1Hex(const platform::ImageHashes& hashes) {
  return hexOf(hashes.sha1.data(), hashes.sha1.size());
}
std::string md5Hex(const platform::ImageHashes& hashes) {
  return hexOf(hashes.md5.data(), hashes.md5.size());
}
std::string crc32Hex(const platform::ImageHashes& hashes) {
  const uint8_t bytes[4] = {
      static_cast<uint8_t>(hashes.crc32 >> 24), static_cast<uint8_t>(hashes.crc32 >> 16),
      static_cast<uint8_t>(hashes.crc32 >> 8), static_cast<uint8_t>(hashes.crc32)};
  return hexOf(bytes, 4);
}

std::string romverFromName(const std::string& name) {
  // ps2-VVVVr[d]-YYYYMMDD[-HHMMSS][_alt].bin, any letter case.
  const std::string n = lower(name);
  auto digits = [&](size_t at, size_t count) {
    return at + count <= n.size() &&
           std::all_of(n.begin() + static_cast<std::ptrdiff_t>(at),
                       n.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (n.compare(0, 4, "ps2-") != 0 || !digits(4, 4) || n.size() < 9 || n[8] < 'a' || n[8] > 'z')
    return "";
  size_t at = 9;
  const bool development = at < n.size() && n[at] == 'd';
  if (development) ++at;
  if (at >= n.size() || n[at] != '-' || !digits(at + 1, 8)) return "";
  const std::string date = n.substr(at + 1, 8);
  at += 9;
  if (at < n.size() && n[at] == '-' && digits(at + 1, 6)) at += 7;
  if (n.compare(at, std::string::npos, "_alt.bin") != 0 &&
      n.compare(at, std::string::npos, ".bin") != 0)
    return "";
  return n.substr(4, 4) + static_cast<char>(std::toupper(static_cast<unsigned char>(n[8]))) +
         (development ? 'D' : 'C') + date;
}

std::vector<ListError> addKnownDat(KnownTable& table, const std::string& text,
                                   const std::string& origin) {
  std::vector<ListError> errors;
  const platform::XmlReading xml = platform::readXmlElements(text);
  if (!xml.ok) {
    errors.push_back({origin, xml.errorLine, ListProblem::BadXml, xml.error});
    return errors;
  }
  if (xml.elements.empty() || xml.elements.front().name != "datafile") {
    errors.push_back(
        {origin, xml.elements.empty() ? 0 : xml.elements.front().line, ListProblem::NotDat, ""});
    return errors;
  }
  for (const platform::XmlElement& element : xml.elements) {
    if (element.name != "rom") continue;
    KnownDump dump;
    dump.origin = origin;
    std::string sizeText, status;
    for (const auto& [key, value] : element.attributes) {
      if (key == "name") dump.name = value;
      if (key == "size") sizeText = value;
      if (key == "crc") dump.crc32 = value;
      if (key == "md5") dump.md5 = value;
      if (key == "sha1") dump.sha1 = value;
      if (key == "status") status = value;
    }
    if (status == "nodump") continue;  // the format's mark for a file nobody has dumped
    // Lists write file names with folders ("bios/x.bin"): the canonical name is the last part.
    const size_t slash = dump.name.find_last_of("/\\");
    if (slash != std::string::npos) dump.name.erase(0, slash + 1);
    dump.romver = romverFromName(dump.name);
    if (const std::optional<std::string> bad = settle(dump, sizeText)) {
      errors.push_back({origin, element.line, ListProblem::BadField, *bad});
      continue;
    }
    if (dump.sha1.empty() && dump.md5.empty() && dump.crc32.empty()) {
      errors.push_back({origin, element.line, ListProblem::NoHash, ""});
      continue;
    }
    table.dumps.push_back(std::move(dump));
  }
  return errors;
}

std::vector<ListError> addKnownCsv(KnownTable& table, const std::string& text,
                                   const std::string& origin) {
  std::vector<ListError> errors;
  std::vector<std::string> fields;
  bool header = false;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!header) {
      if (line.empty() || line[0] == '#') continue;  // comments before the header
      if (line != csvHeader) {
        errors.push_back({origin, lineNumber, ListProblem::BadHeader, ""});
        return errors;
      }
      header = true;
      continue;
    }
    if (line.empty()) continue;
    if (!splitCsvLine(line, fields)) {
      errors.push_back({origin, lineNumber, ListProblem::BadQuotes, ""});
      continue;
    }
    if (fields.size() != csvColumns) {
      errors.push_back({origin, lineNumber, ListProblem::ColumnCount, ""});
      continue;
    }
    KnownDump dump;
    dump.sha1 = fields[0];
    dump.md5 = fields[1];
    dump.crc32 = fields[2];
    dump.name = fields[4];
    dump.romver = fields[5];
    dump.models = words(fields[6]);
    dump.kind = fields[7];
    dump.origin = origin;
    if (const std::optional<std::string> bad = settle(dump, fields[3])) {
      errors.push_back({origin, lineNumber, ListProblem::BadField, *bad});
      continue;
    }
    if (dump.sha1.empty() && dump.md5.empty() && dump.crc32.empty()) {
      errors.push_back({origin, lineNumber, ListProblem::NoHash, ""});
      continue;
    }
    table.dumps.push_back(std::move(dump));
  }
  if (!header) errors.push_back({origin, lineNumber, ListProblem::BadHeader, ""});
  return errors;
}

const KnownTable& builtinTable() {
  static const KnownTable table = [] {
    KnownTable built;
    addKnownCsv(built,
                std::string(reinterpret_cast<const char*>(knownDumpsData), sizeof knownDumpsData),
                "");
    return built;
  }();
  return table;
}

std::vector<ListError> addKnownList(KnownTable& table, const std::string& path) {
  std::string text;
  ListError error{path, 0, ListProblem::CannotOpen, ""};
  if (!readWhole(path, text, error)) return {error};
  const size_t first = text.find_first_not_of(" \t\r\n");
  const bool xml = first != std::string::npos &&
                   (text[first] == '<' || text.compare(first, 3, "\xEF\xBB\xBF") == 0);
  return xml ? addKnownDat(table, text, path) : addKnownCsv(table, text, path);
}

KnownTable loadKnownTable(const std::vector<std::string>& paths, std::vector<ListError>& errors) {
  KnownTable table = builtinTable();
  for (const std::string& path : paths) {
    std::vector<ListError> found = addKnownList(table, path);
    errors.insert(errors.end(), found.begin(), found.end());
  }
  return table;
}

Verdict judge(const ImageFacts& facts, const KnownTable& table) {
  Verdict verdict;
  const std::string sha1 = sha1Hex(facts.hashes), md5 = md5Hex(facts.hashes),
                    crc32 = crc32Hex(facts.hashes);
  for (const KnownDump& dump : table.dumps) {
    const bool same = !dump.sha1.empty()  ? dump.sha1 == sha1
                      : !dump.md5.empty() ? dump.md5 == md5
                                          : dump.crc32 == crc32 && dump.size == facts.size;
    if (same && !sameName(verdict.matches, dump)) verdict.matches.push_back(dump);
  }
  if (!verdict.matches.empty()) {
    verdict.status = KnownStatus::Known;
    return verdict;
  }
  if (facts.record) {
    const std::string romver(facts.record->begin(), facts.record->end());
    for (const KnownDump& dump : table.dumps)
      if (dump.romver == romver && !sameName(verdict.matches, dump))
        verdict.matches.push_back(dump);
    std::stable_partition(verdict.matches.begin(), verdict.matches.end(),
                          [&](const KnownDump& dump) { return dump.size == facts.size; });
  }
  verdict.status = verdict.matches.empty() ? KnownStatus::Unknown : KnownStatus::Altered;
  return verdict;
}
