// Known-dump facts for the tool (see known.h).
#include "tool/known.h"

#include <cstdio>
#include <fstream>

namespace {

// Splits one line in a single pass, with the quoted flag telling whether a comma ends a field or
// belongs to its text. The result has at least one field, so an empty line gives one empty string.
// A carriage return outside quotes is dropped, which deals with CRLF line ends.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, so "a""b" gives a"b. Stepping over the
      // second keeps it from closing the quoted part.
      if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
        fields.back() += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    // For the last word end is npos: substr then stops at the end of the text, and the next
    // search, starting from npos, ends the loop.
    const size_t end = text.find(' ', at);
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

void loadCsv(const std::string& path, KnownTable& table, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot be read");
    return;
  }
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The header line is skipped but counted, so that the numbers in errors match the lines of the
    // file.
    if (number == 1) continue;
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> f = csvFields(line);
    // A row needs eight fields and at least one of SHA-1 and MD5, the two hashes judgeImage can
    // match by.
    if (f.size() < 8 || (f[0].empty() && f[1].empty())) {
      errors.push_back(path + ":" + std::to_string(number) + ": not a row of known dumps");
      continue;
    }
    KnownDump dump{f[0], f[1], f[2], 0, f[4], f[5], words(f[6]), f[7]};
    dump.size = f[3].empty() ? 0 : std::stoull(f[3]);
    table.dumps.push_back(std::move(dump));
  }
}

}  // namespace

KnownTable loadKnownTable(const std::vector<std::string>& lists, std::vector<std::string>& errors) {
  KnownTable table;
  for (const std::string& list : lists) loadCsv(list, table, errors);
  return table;
}

std::string hexOf(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t k = 0; k < count; ++k) {
    out += digits[bytes[k] >> 4];
    out += digits[bytes[k] & 15];
  }
  return out;
}

Verdict judgeImage(const KnownTable& table, const platform::ImageHashes& hashes,
                   const std::optional<std::string>& romver) {
  const std::string sha1 = hexOf(hashes.sha1.data(), 20), md5 = hexOf(hashes.md5.data(), 16);
  Verdict verdict;
  for (size_t k = 0; k < table.dumps.size(); ++k) {
    const KnownDump& d = table.dumps[k];
    // The MD5 decides only for a dump without a SHA-1; where there is a SHA-1, an equal MD5 alone
    // does not count. The first match in table order ends the search.
    if (d.sha1.empty() ? d.md5 == md5 : d.sha1 == sha1) return {VerdictStatus::Known, {k}};
  }
  // Reached only when no hash matched, so an equal record here means other bytes under the same
  // record. Several dumps can share a record, and each one is listed.
  if (romver)
    for (size_t k = 0; k < table.dumps.size(); ++k)
      if (table.dumps[k].romver == *romver) verdict.dumps.push_back(k);
  if (!verdict.dumps.empty()) verdict.status = VerdictStatus::Altered;
  return verdict;
}

Structure checkStructure(const FileScan& scan) {
  Structure s;
  s.entries = static_cast<uint32_t>(scan.entries.size());
  // Without a table nothing else can be checked, so complete stays 0 and "table" is the only
  // problem given.
  if (!scan.tableOffset) {
    s.problems.push_back("table");
    return s;
  }
  const TableEntry* romdir = nullptr;
  const TableEntry* extinfo = nullptr;
  uint64_t extInfoTotal = 0;
  for (const TableEntry& e : scan.entries) {
    if (e.name == "ROMDIR" && !romdir) romdir = &e;
    if (e.name == "EXTINFO" && !extinfo) extinfo = &e;
    extInfoTotal += e.extInfoSize;
  }
  // One 16-byte slot is counted beyond the entries found: with 3 entries ROMDIR must give its own
  // size as 64.
  const uint64_t tableSize = 16 * (scan.entries.size() + 1);
  if (!romdir || romdir->fileOffset != *scan.tableOffset || romdir->fileSize != tableSize)
    s.problems.push_back("ROMDIR");
  if (!extinfo || extinfo->fileSize != extInfoTotal) s.problems.push_back("EXTINFO");
  // The furthest end of an entry, added up in 64 bits because a 32-bit offset plus a 32-bit size
  // can pass 32 bits.
  uint64_t extent = 0;
  for (const TableEntry& e : scan.entries)
    extent = std::max<uint64_t>(extent, uint64_t{e.fileOffset} + e.fileSize);
  if (extent > scan.size) s.problems.push_back("cut");
  // Rounded down, so 3 MiB of a 4 MiB extent gives 75, and a file one byte short gives 99, not
  // 100.
  s.complete =
      extent == 0 ? 100 : static_cast<unsigned>(std::min(extent, scan.size) * 100 / extent);
  return s;
}

std::string regionName(char letter) {
  switch (letter) {
    case 'J':
      return "Japan";
    case 'A':
      return "USA";
    case 'E':
      return "Europe";
    case 'H':
      return "Asia";
    case 'C':
      return "China";
    default:
      return "";
  }
}

std::string machineName(char letter) {
  switch (letter) {
    case 'C':
      return "console";
    case 'D':
      return "development";
    default:
      return "";
  }
}
