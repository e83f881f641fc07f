// Known dumps: the CSV and DAT readers, the embedded table and the verdict.
#include "analysis/knownDumps.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "analysis/image.h"
#include "analysis/imageFile.h"
#include "platform/hashes.h"
#include "platform/xml.h"
#include "romfs/fileName.h"

namespace {

// The built-in table's bytes, generated from data/known-dumps.csv at build time.
const unsigned char knownDumpsData[] = {
#include "knownDumpsData.inc"
};

// The UTF-8 byte order mark. The readers skip its three bytes, or the first column name or word
// would carry them and match nothing.
constexpr const char* byteOrderMark = "\xEF\xBB\xBF";

// Two digits a byte, high half first and in lower case: 0x0F gives "0f". The rows' hashes are
// lowered by settle, so both sides compare as plain strings.
std::string hexOf(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t k = 0; k < count; ++k) {
    out += digits[bytes[k] >> 4];
    out += digits[bytes[k] & 0xF];
  }
  return out;
}

// Changes only ASCII letters, whatever the locale, so the bytes of longer UTF-8 sequences pass
// through as they are.
void lowerInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string lower(std::string text) {
  lowerInPlace(text);
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  // Text of blanks alone ends here, so the search from the back below is sure to find a character.
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool isHex(const std::string& text, size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::optional<uint64_t> decimal(const std::string& text) {
  // The largest 19-digit number, 9999999999999999999, is below 2^64, so the sum below cannot wrap.
  // Longer text is refused even when leading zeros make its value small.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Splits at spaces only, and a run of them yields no empty word: "A  B" gives "A" and "B".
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

// UTF-8 without NUL or other control bytes: what a text field may hold.
bool isPlainText(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) return false;
    // Steps by whole sequences, so a continuation byte is never judged on its own. A length of 0
    // must end the loop, since it would otherwise stay on the same byte for ever.
    const size_t length = utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Checks and normalises the hash and size fields of a row; the name of the first bad field.
std::optional<std::string> settle(KnownDump& dump, const std::string& sizeText) {
  // Lowered before the checks because the indexes and the verdict compare hashes exactly. Running
  // this twice on one row changes nothing more, which the DAT path relies on: it settles a row
  // before addRow does so again.
  lowerInPlace(dump.sha1);
  lowerInPlace(dump.md5);
  lowerInPlace(dump.crc32);
  if (!dump.sha1.empty() && !isHex(dump.sha1, 40)) return "sha1";
  if (!dump.md5.empty() && !isHex(dump.md5, 32)) return "md5";
  if (!dump.crc32.empty() && !isHex(dump.crc32, 8)) return "crc32";
  // An empty size leaves the field unset, meaning unknown; only text that is present and not a
  // plain number is an error.
  if (!sizeText.empty()) {
    dump.size = decimal(sizeText);
    if (!dump.size) return "size";
  }
  // judge compares this string with the whole version record of an image, so another length is
  // refused.
  if (!dump.romver.empty() && dump.romver.size() != VERSION_RECORD_SIZE) return "romver";
  for (const std::string& model : dump.models)
    if (!isPlainText(model)) return "models";
  if (!isPlainText(dump.kind)) return "kind";
  return std::nullopt;
}

bool readWhole(const std::string& path, std::string& text, ListError& error) {
  // Cleared so that an error left by an earlier call is not reported as this one's. Where a
  // failing call sets nothing, EINVAL or EIO stands in. Apart from TooLarge, a failure leaves the
  // problem the caller put into `error`.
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
  // Tested before the resize, so a huge file costs no memory.
  if (static_cast<uint64_t>(size) > MAX_KNOWN_LIST_SIZE) {
    error.problem = ListProblem::TooLarge;
    return false;
  }
  text.resize(static_cast<size_t>(size));
  // A short read counts as a failure; a list cut off in the middle is never parsed.
  if (std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
    error.detail = std::strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

// Whether `text` names the PS2: one of its words starts "ps2", "pcsx2" or "playstation 2".
bool namesPs2(const std::string& text) {
  const std::string t = lower(text);
  for (const char* word : {"ps2", "pcsx2", "playstation 2", "playstation2"}) {
    // A hit inside a word is passed over and the search goes on one character later: "xps2 ps2" is
    // accepted for its second word, "xps2" alone is not. Any character that is not a letter or
    // digit begins a new word, so "my-ps2" is accepted too.
    for (size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + 1))
      if (at == 0 || !std::isalnum(static_cast<unsigned char>(t[at - 1]))) return true;
  }
  return false;
}

// Different keys may share a hash, so it only narrows the search; findRow compares the text
// itself.
size_t keyOf(const std::string& key) { return std::hash<std::string_view>{}(key); }

// Marks an unused slot by its row number, a value no real row reaches.
constexpr size_t freeSlot = SIZE_MAX;

// Open addressing with linear probing. The number of slots must be a power of two for the mask to
// work, and one slot must be free or the loop never ends; reserveIndex provides both. With 16
// slots, hash 0x2F starts at slot 15 and goes on to slot 0 when that is taken.
void placeInIndex(std::vector<std::pair<size_t, size_t>>& slots, size_t hash, size_t row) {
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at].second != freeSlot) at = (at + 1) & mask;
  slots[at] = {hash, row};
}

// Room for `rows` entries in all, at most half the slots used.
void reserveIndex(KnownIndex& index, size_t rows) {
  // Doubling from 16 keeps the size a power of two: 8 rows fit in 16 slots, 9 rows need 32.
  size_t size = 16;
  while (size < 2 * rows) size *= 2;
  if (size <= index.entries.size()) return;
  std::vector<std::pair<size_t, size_t>> slots(size, {0, freeSlot});
  // A slot's place depends on the mask, so growing places each entry anew. The stored hash saves
  // reading the key from the table again.
  for (const auto& slot : index.entries)
    if (slot.second != freeSlot) placeInIndex(slots, slot.first, slot.second);
  index.entries.swap(slots);
}

// Makes room before placing, as the probing needs a free slot. The same key may be added for
// several rows; findRow then picks among them.
void addToIndex(KnownIndex& index, const std::string& key, size_t row) {
  reserveIndex(index, index.used + 1);
  placeInIndex(index.entries, keyOf(key), row);
  ++index.used;
}

// The first row whose `field` is `key`, or the number of rows.
size_t findRow(const KnownTable& table, const KnownIndex& index, std::string KnownDump::*field,
               const std::string& key) {
  size_t first = table.dumps.size();
  // Without slots the mask below would wrap to the largest number and the first probe would read
  // outside the vector.
  if (index.entries.empty()) return first;
  const size_t hash = keyOf(key), mask = index.entries.size() - 1;
  // The walk may stop at the first free slot because entries are never taken out, so no gap can
  // open before a key. It doesn't stop at the first hit: growing can reorder equal keys, and the
  // lowest row is wanted.
  for (size_t at = hash & mask; index.entries[at].second != freeSlot; at = (at + 1) & mask) {
    const auto& [h, row] = index.entries[at];
    if (h == hash && row < first && table.dumps[row].*field == key) first = row;
  }
  return first;
}

bool nameTaken(const KnownTable& table, const std::string& name) {
  return findRow(table, table.byName, &KnownDump::name, name) < table.dumps.size();
}

// Looks up SHA-1 and MD5 only; a CRC32 alone proves nothing here. The hashes must already be in
// lower case, so settle has to run first.
bool builtinHolds(const KnownDump& dump) {
  const KnownTable& builtin = builtinTable();
  const size_t rows = builtin.dumps.size();
  return (!dump.sha1.empty() &&
          findRow(builtin, builtin.bySha1, &KnownDump::sha1, dump.sha1) < rows) ||
         (!dump.md5.empty() && findRow(builtin, builtin.byMd5, &KnownDump::md5, dump.md5) < rows);
}

// Whether a DAT row is a PS2 boot-ROM row; `context` is what it stands under (its game's name
// and description, the comment before it).
bool isPs2Row(const KnownDump& dump, const std::string& context) {
  // Either proof is enough whatever the size. Failing both, the names count only when the size is
  // unknown or exactly 2097152 or 4194304 bytes.
  if (!dump.romver.empty() || builtinHolds(dump)) return true;
  const bool ps2Size =
      !dump.size || *dump.size == 2u * 1024 * 1024 || *dump.size == 4u * 1024 * 1024;
  return ps2Size && (namesPs2(dump.name) || namesPs2(context));
}

// Where " (n)" goes in `name`: before the extension of its last part.
size_t suffixAt(const std::string& name) {
  const size_t part = name.find_last_of("/\\");
  const size_t start = part == std::string::npos ? 0 : part + 1;
  const size_t dot = name.rfind('.');
  // The dot counts only after the first character of the last part. "dir/x.bin" gives 5, the dot;
  // ".bin" and "a.b/c" give their full length, so the suffix goes at the end.
  return dot == std::string::npos || dot <= start ? name.size() : dot;
}

// `name`, or the first "name (n)" no row holds; each name remembers where to go on, so that
// many rows of one name cost no more than as many of distinct names.
std::string uniqueName(KnownTable& table, const std::string& name) {
  if (!nameTaken(table, name)) return name;
  // A new entry starts at 0 and is raised to 2, so the second "a.bin" becomes "a (2).bin" and the
  // third "a (3).bin".
  unsigned& n = table.nextSuffix[name];
  if (n < 2) n = 2;
  const size_t at = suffixAt(name);
  std::string candidate;
  // Each candidate is looked up too, since a list may itself hold a row named "a (2).bin". This
  // depends on the name index covering the rows added so far.
  do {
    candidate.assign(name, 0, at);
    candidate += " (" + std::to_string(n++) + ")";
    candidate.append(name, at);
  } while (nameTaken(table, candidate));
  return candidate;
}

// Names a row in a warning. Rows that get there were found by SHA-1 or MD5, so the label is not
// empty even for a row without a name.
std::string labelOf(const KnownDump& dump) {
  return !dump.name.empty() ? dump.name : !dump.sha1.empty() ? dump.sha1 : dump.md5;
}

// Empty fields stay out, or rows that lack a hash would be found as equal to one another. A
// nameless row with only a CRC32 is in none of the indexes.
void indexRow(KnownTable& table, size_t at) {
  const KnownDump& dump = table.dumps[at];
  if (!dump.sha1.empty()) addToIndex(table.bySha1, dump.sha1, at);
  if (!dump.md5.empty()) addToIndex(table.byMd5, dump.md5, at);
  if (!dump.name.empty()) addToIndex(table.byName, dump.name, at);
}

// Folds `dump` into `into`, the row of the same bytes; a warning for each value they disagree on.
void merge(KnownDump& into, const KnownDump& dump, const std::string& origin, int line,
           std::vector<ListError>& errors) {
  auto warn = [&](ListProblem problem) {
    errors.push_back({origin, line, problem, labelOf(into)});
  };
  // Only values both sides give can disagree, and a disagreement changes nothing: the row keeps
  // what it had.
  if (into.size && dump.size && *into.size != *dump.size) warn(ListProblem::SizeDiffers);
  if (!into.crc32.empty() && !dump.crc32.empty() && into.crc32 != dump.crc32)
    warn(ListProblem::Crc32Differs);
  if (!into.md5.empty() && !dump.md5.empty() && into.md5 != dump.md5) warn(ListProblem::Md5Differs);
  // Directories are left out of the comparison, and the name as first listed counts too. A row
  // renamed "a (2).bin" but listed as "a.bin" therefore accepts "x/a.bin" without a warning.
  if (!into.name.empty() && !dump.name.empty()) {
    const std::string part = fileNamePart(dump.name);
    if (part != fileNamePart(into.name) &&
        (into.listedName.empty() || part != fileNamePart(into.listedName)))
      warn(ListProblem::NameDiffers);
  }
  // Only gaps are filled, so the earlier list wins. The name is not filled here because it must be
  // made unique and indexed, which addRow does.
  if (!into.size) into.size = dump.size;
  if (into.crc32.empty()) into.crc32 = dump.crc32;
  if (into.md5.empty()) into.md5 = dump.md5;
  if (into.sha1.empty()) into.sha1 = dump.sha1;
  if (into.romver.empty()) into.romver = dump.romver;
  if (into.kind.empty()) into.kind = dump.kind;
  for (const std::string& model : dump.models)
    if (std::find(into.models.begin(), into.models.end(), model) == into.models.end())
      into.models.push_back(model);
  into.ps2 = into.ps2 || dump.ps2;
}

// Adds one row read at `line`: refused when its name or a field is bad or it has no hash, else
// merged into the row of the same bytes or added under a name no other row holds.
void addRow(KnownTable& table, KnownDump dump, const std::string& sizeText,
            const std::string& origin, int line, std::vector<ListError>& errors) {
  if (!isListName(dump.name)) {
    errors.push_back({origin, line, ListProblem::BadName, ""});
    return;
  }
  // Besides checking, this lowers the hashes and sets the size, which the lookups and the merge
  // below need.
  if (const std::optional<std::string> bad = settle(dump, sizeText)) {
    errors.push_back({origin, line, ListProblem::BadField, *bad});
    return;
  }
  if (dump.sha1.empty() && dump.md5.empty() && dump.crc32.empty()) {
    errors.push_back({origin, line, ListProblem::NoHash, ""});
    return;
  }
  // Rows from `indexed` on are in no index yet. They are entered before any lookup, or their
  // duplicates would go unnoticed.
  for (; table.indexed < table.dumps.size(); ++table.indexed) indexRow(table, table.indexed);
  // The number of rows stands for "none found" from here on.
  size_t same = table.dumps.size();
  if (!dump.sha1.empty()) {
    same = findRow(table, table.bySha1, &KnownDump::sha1, dump.sha1);
  }
  // MD5 is tried only when SHA-1 found nothing. If both rows have a SHA-1, those must differ, so
  // the new row stays separate with a warning; if one lacks it, equal MD5s make them one row. A
  // row with only a CRC32 is never merged.
  if (same == table.dumps.size() && !dump.md5.empty()) {
    const size_t found = findRow(table, table.byMd5, &KnownDump::md5, dump.md5);
    if (found < table.dumps.size()) {
      const KnownDump& other = table.dumps[found];
      if (!other.sha1.empty() && !dump.sha1.empty())  // then they are not the same bytes
        errors.push_back({origin, line, ListProblem::Sha1Differs, labelOf(other)});
      else
        same = found;
    }
  }
  if (same < table.dumps.size()) {
    KnownDump& into = table.dumps[same];
    // Noted before the merge, which may fill these fields. Only a hash the row has just gained
    // goes into its index; one it already had would be entered twice.
    const bool hadSha1 = !into.sha1.empty(), hadMd5 = !into.md5.empty();
    merge(into, dump, origin, line, errors);
    if (!hadSha1 && !into.sha1.empty()) addToIndex(table.bySha1, into.sha1, same);
    if (!hadMd5 && !into.md5.empty()) addToIndex(table.byMd5, into.md5, same);
    if (into.name.empty() && !dump.name.empty()) {  // a name only a later list gives
      into.name = uniqueName(table, dump.name);
      if (into.name != dump.name) into.listedName = dump.name;
      addToIndex(table.byName, into.name, same);
    }
    // The merged row keeps the origin of the list that first gave it.
    return;
  }
  dump.origin = origin;
  if (!dump.name.empty()) {
    std::string unique = uniqueName(table, dump.name);
    if (unique != dump.name) {
      // The listed spelling is saved before the unique name takes its place.
      dump.listedName = std::move(dump.name);
      dump.name = std::move(unique);
    }
  }
  table.dumps.push_back(std::move(dump));
  indexRow(table, table.dumps.size() - 1);
  // Counts the new row as indexed, or the loop above would enter it again on the next call.
  table.indexed = table.dumps.size();
}

}  // namespace

// A warning means the row was still merged or added. Other problems refuse a row or stop the
// reading of a list, and a new kind counts among those until it is listed here.
bool isListWarning(ListProblem problem) {
  switch (problem) {
    case ListProblem::SizeDiffers:
    case ListProblem::Crc32Differs:
    case ListProblem::Md5Differs:
    case ListProblem::Sha1Differs:
    case ListProblem::NameDiffers:
      return true;
    default:
      return false;
  }
}

// These two arise before any row is read, so the table is unchanged by that list.
bool isListUnreadable(ListProblem problem) {
  return problem == ListProblem::CannotOpen || problem == ListProblem::TooLarge;
}

size_t utf8SequenceAt(const std::string& text, size_t at) {
  return at < text.size() ? utf8SequenceLength(std::string_view(text).substr(at)) : 0;
}

// Accepts only relative paths, with either slash as separator, since names may hold directories.
bool isListName(const std::string& name) {
  if (name.empty()) return true;  // a row may have no name
  if (!isPlainText(name)) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  // Refuses a drive prefix such as "C:x"; a colon further on is allowed.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = std::string_view(name).substr(start, end - start);
    // An empty part comes from a doubled or trailing slash, so "a//b" and "a/" fail here, as does
    // "../a".
    if (part.empty() || part == "." || part == "..") return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

std::string fileNamePart(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string sha1Hex(const platform::ImageHashes& hashes) {
  return hexOf(hashes.sha1.data(), hashes.sha1.size());
}
std::string md5Hex(const platform::ImageHashes& hashes) {
  return hexOf(hashes.md5.data(), hashes.md5.size());
}
// Takes the bytes from the highest down, whatever the host's byte order, and keeps leading zeros:
// 0xABCD gives "0000abcd", the eight digits a row must have.
std::string crc32Hex(const platform::ImageHashes& hashes) {
  const uint8_t bytes[4] = {
      static_cast<uint8_t>(hashes.crc32 >> 24), static_cast<uint8_t>(hashes.crc32 >> 16),
      static_cast<uint8_t>(hashes.crc32 >> 8), static_cast<uint8_t>(hashes.crc32)};
  return hexOf(bytes, 4);
}

// Builds a version string from a dump's file name, or returns "" when any part doesn't fit.
// "ps2-0123a-YYYYMMDD.bin" with a real date gives "0123AC" and the date; with "ad" in place of "a"
// it gives "0123AD" and the date.
std::string romverFromName(const std::string& name) {
  // ps2-VVVVr[d]-YYYYMMDD[-HHMMSS][_alt][ (N)].bin, any letter case.
  const std::string n = lower(name);
  auto digits = [&](size_t at, size_t count) {
    // The length is tested first, so a short name fails instead of being read past its end.
    return at + count <= n.size() &&
           std::all_of(n.begin() + static_cast<std::ptrdiff_t>(at),
                       n.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (n.compare(0, 4, "ps2-") != 0 || !digits(4, 4) || n.size() < 9 || n[8] < 'a' || n[8] > 'z')
    return "";
  // The letter at 8 is always the revision, so a "d" counts as the development mark only when it
  // comes after that letter.
  size_t at = 9;
  const bool development = at < n.size() && n[at] == 'd';
  if (development) ++at;
  if (at >= n.size() || n[at] != '-' || !digits(at + 1, 8)) return "";
  const std::string date = n.substr(at + 1, 8);
  at += 9;
  // Each optional part moves `at` only when it fits in full; otherwise it stays, and the final
  // comparison refuses the name. `at` never passes the end of the name, which compare requires, as
  // it would throw.
  if (at < n.size() && n[at] == '-' && digits(at + 1, 6)) at += 7;
  if (n.compare(at, 4, "_alt") == 0) at += 4;
  // The suffix that keeps two dumps of one name apart.
  if (n.compare(at, 2, " (") == 0 && digits(at + 2, 1)) {
    size_t close = at + 2;
    while (digits(close, 1)) ++close;
    if (close < n.size() && n[close] == ')') at = close + 1;
  }
  // Compares all that is left, so nothing may follow the extension.
  if (n.compare(at, std::string::npos, ".bin") != 0) return "";
  return n.substr(4, 4) + static_cast<char>(std::toupper(static_cast<unsigned char>(n[8]))) +
         (development ? 'D' : 'C') + date;
}

namespace {

void addDatRom(KnownTable& table, const std::string& origin, int line, KnownDump dump,
               const std::string& sizeText, const std::string& context,
               std::vector<ListError>& errors) {
  dump.romver = romverFromName(fileNamePart(dump.name));
  // The PS2 test needs lowered hashes and a parsed size, hence the settling first. A bad row skips
  // the test but still goes to addRow, which repeats the checks and reports the error.
  if (isListName(dump.name) && !settle(dump, sizeText)) dump.ps2 = isPs2Row(dump, context);
  addRow(table, std::move(dump), sizeText, origin, line, errors);
}

}  // namespace

std::vector<ListError> addKnownDat(KnownTable& table, const std::string& text,
                                   const std::string& origin) {
  std::vector<ListError> errors;
  const platform::XmlReading xml = platform::readXmlElements(text);
  // The whole text is parsed before the first row is added, so malformed XML leaves the table as
  // it was.
  if (!xml.ok) {
    errors.push_back({origin, xml.errorLine, ListProblem::BadXml, xml.error});
    return errors;
  }
  if (xml.elements.empty() || xml.elements.front().name != "datafile") {
    errors.push_back(
        {origin, xml.elements.empty() ? 0 : xml.elements.front().line, ListProblem::NotDat, ""});
    return errors;
  }
  std::string game;  // the name of the game or machine the rows stand in
  for (const platform::XmlElement& element : xml.elements) {
    // The elements come as one flat list with depths. Forgetting the name at each element of depth
    // 1 keeps a row from inheriting the game of an earlier one.
    if (element.depth == 1) game.clear();
    if (element.depth == 1 && (element.name == "game" || element.name == "machine"))
      for (const auto& [key, value] : element.attributes)
        if (key == "name") game = value;
    if (element.name != "rom") continue;
    KnownDump dump;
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
    addDatRom(table, origin, element.line, std::move(dump), sizeText, game, errors);
  }
  return errors;
}

namespace {

// The tokens of a clrmamepro DAT: "(", ")", and words (bare, or quoted without escapes).
struct Token {
  enum Kind { Open, Close, Word, End, Unclosed } kind = End;
  std::string text;
  int line = 1;
};

// Reads one token and moves `at` and `line` past it. An unclosed quote leaves `at` on the quote,
// so a caller has to stop there or it would get the same token again.
Token nextToken(const std::string& text, size_t& at, int& line) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
    if (text[at] == '\n') ++line;
    ++at;
  }
  Token token;
  token.line = line;
  if (at >= text.size()) return token;
  const char c = text[at];
  if (c == '(' || c == ')') {
    ++at;
    token.kind = c == '(' ? Token::Open : Token::Close;
    return token;
  }
  token.kind = Token::Word;
  if (c == '"') {
    // Looks for a line break as well, since a quoted word must close on its own line. A missing
    // quote is then reported where it is and doesn't swallow the lines after it.
    const size_t close = text.find_first_of("\"\n", at + 1);
    if (close == std::string::npos || text[close] != '"') {
      token.kind = Token::Unclosed;
      return token;
    }
    token.text = text.substr(at + 1, close - at - 1);
    at = close + 1;
    return token;
  }
  const size_t start = at;
  // The first character is none of these stops, so a bare word has at least one character and the
  // reader always advances.
  while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) &&
         text[at] != '(' && text[at] != ')' && text[at] != '"')
    ++at;
  token.text = text.substr(start, at - start);
  return token;
}

// Whether `text` opens as a clrmamepro DAT: a word, then "(".
bool looksClrmamepro(const std::string& text, size_t at) {
  int line = 1;
  // `at` is this function's own copy, so the caller's position stays put. A CSV header such as
  // "sha1,md5" fails because the word may hold letters only.
  const Token first = nextToken(text, at, line);
  return first.kind == Token::Word && !first.text.empty() &&
         std::all_of(first.text.begin(), first.text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }) &&
         nextToken(text, at, line).kind == Token::Open;
}

// A row waiting for the end of the file, with what addDatRom needs to judge and report it.
struct PendingRom {
  KnownDump dump;
  std::string sizeText, status, context;
  int line = 0;
};

}  // namespace

std::vector<ListError> addKnownClrmamepro(KnownTable& table, const std::string& text,
                                          const std::string& origin) {
  // Blocks are read with a stack of what each open one is, never by recursion, so hostile
  // nesting costs nothing but its own bytes; rows are added only once the whole file reads.
  enum class Block { Top, Game, Rom, Other };
  // This stack and the one below grow and shrink together. Top is never popped, so back() always
  // has an element.
  std::vector<Block> open{Block::Top};
  std::vector<int> openLines{0};  // where each open block starts
  std::vector<PendingRom> roms;
  PendingRom rom;
  std::string gameName, gameDescription, comment, key;
  // Words come in pairs: a key, then its value or an opening bracket. This tells which of the two
  // is due.
  bool haveKey = false;
  int keyLine = 0, line = 1;
  size_t at = text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
  auto stop = [&](int where) {
    return std::vector<ListError>{{origin, where, ListProblem::BadDat, ""}};
  };
  while (true) {
    const Token token = nextToken(text, at, line);
    if (token.kind == Token::Unclosed) return stop(token.line);
    if (token.kind == Token::End) {
      if (haveKey) return stop(keyLine);
      if (open.size() > 1) return stop(openLines.back());  // the block that never closes
      break;
    }
    if (token.kind == Token::Word) {
      if (!haveKey) {
        key = lower(token.text);
        keyLine = token.line;
        haveKey = true;
        continue;
      }
      haveKey = false;
      // Values in blocks of other kinds, or outside any block, are read and dropped.
      if (open.back() == Block::Game) {
        if (key == "name") gameName = token.text;
        if (key == "description") gameDescription = token.text;
        if (key == "comment") comment = token.text;
      } else if (open.back() == Block::Rom) {
        if (key == "name") rom.dump.name = token.text;
        if (key == "size") rom.sizeText = token.text;
        if (key == "crc") rom.dump.crc32 = token.text;
        if (key == "md5") rom.dump.md5 = token.text;
        if (key == "sha1") rom.dump.sha1 = token.text;
        if (key == "status") rom.status = lower(token.text);
      }
      continue;
    }
    if (token.kind == Token::Open) {
      // A bracket needs a key before it. The nesting limit counts the Top entry as well.
      if (!haveKey || open.size() >= MAX_DAT_NESTING) return stop(token.line);
      haveKey = false;
      // A block stays Other unless its key fits its place, so a "rom" outside a game adds no row.
      Block block = Block::Other;
      if (open.back() == Block::Top &&
          (key == "game" || key == "machine" || key == "resource" || key == "set")) {
        block = Block::Game;
        gameName.clear();
        gameDescription.clear();
        comment.clear();
      } else if (open.back() == Block::Game && key == "rom") {
        block = Block::Rom;
        // Starts from empty fields, or a row that lacks a hash would take over the one before it.
        rom = PendingRom();
        rom.line = keyLine;
      }
      open.push_back(block);
      openLines.push_back(keyLine);
      continue;
    }
    // A close.
    if (haveKey || open.size() == 1) return stop(token.line);
    if (open.back() == Block::Rom && rom.status != "nodump") {
      // Uses what the game has said so far, so a description after the row doesn't count for it.
      // The line breaks keep the texts apart: "x" joined straight to "ps2" would no longer begin a
      // word.
      rom.context = gameName + "\n" + gameDescription + "\n" + comment;
      roms.push_back(std::move(rom));
    }
    open.pop_back();
    openLines.pop_back();
  }
  std::vector<ListError> errors;
  // Reached only when every block has closed, so a broken file adds no rows.
  for (PendingRom& r : roms)
    addDatRom(table, origin, r.line, std::move(r.dump), r.sizeText, r.context, errors);
  return errors;
}

namespace {

enum class Record { Row, Empty, BadQuotes, End };

// One CSV record from `at` on: quoted fields may hold commas, quotes and line breaks; `line`
// counts the line breaks read.
// The fields' strings are kept from record to record, so that a long list costs no allocations
// but those of the rows it adds.
Record readRecord(const std::string& text, size_t& at, int& line, std::vector<std::string>& fields,
                  size_t& count) {
  // `count` is the number of fields in this record. The vector may be longer, with leftovers from
  // an earlier record, so callers must go by `count`.
  count = 1;
  if (fields.empty()) fields.emplace_back();
  fields[0].clear();
  if (at >= text.size()) return Record::End;
  // `any` tells a blank line from a row of empty fields: a line holding just "," is a Row with two
  // fields.
  bool quoted = false, any = false;
  while (at < text.size()) {
    const char c = text[at++];
    // Taken afresh on each turn, because adding a field may move the strings.
    std::string& field = fields[count - 1];
    if (quoted) {
      if (c != '"') {
        if (c == '\n') ++line;
        // Inside quotes commas and line breaks are data, and a doubled quote stands for one:
        // "a""b" reads as a"b.
        field += c;
      } else if (at < text.size() && text[at] == '"') {
        field += text[at++];
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '\n') {
      ++line;
      break;
    }
    // Drops the carriage return of a Windows line ending, also at the very end of the text.
    if (c == '\r' && (at == text.size() || text[at] == '\n')) continue;
    any = true;
    // A quote opens a quoted field only while the field is empty; later on it is an ordinary
    // character.
    if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      if (fields.size() == count) fields.emplace_back();
      fields[count++].clear();
    } else {
      // The plain run up to the next comma, quote or line break at once.
      size_t end = at;
      while (end < text.size() && text[end] != ',' && text[end] != '"' && text[end] != '\r' &&
             text[end] != '\n')
        ++end;
      field += c;
      field.append(text, at, end - at);
      at = end;
    }
  }
  if (quoted) return Record::BadQuotes;
  return any ? Record::Row : Record::Empty;
}

}  // namespace

std::vector<ListError> addKnownCsv(KnownTable& table, const std::string& text,
                                   const std::string& origin) {
  std::vector<ListError> errors;
  std::vector<std::string> fields;
  size_t at = text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
  int line = 1;
  // Comment lines and blank lines before the header.
  while (at < text.size() && (text[at] == '#' || text[at] == '\n' || text[at] == '\r')) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      at = text.size();
      break;
    }
    at = end + 1;
    ++line;
  }
  const int headerLine = line;
  size_t count = 0;
  if (readRecord(text, at, line, fields, count) != Record::Row) {
    errors.push_back({origin, headerLine, ListProblem::BadHeader, ""});
    return errors;
  }
  // Where each known column is, by its header name; -1 for columns the header lacks.
  static const char* const names[] = {"sha1", "md5",    "crc32",  "size",
                                      "name", "romver", "models", "kind"};
  // The order of the names above fixes the numbers passed to field() below, so the two must change
  // together.
  constexpr size_t known = sizeof names / sizeof names[0];
  int column[known];
  std::fill(column, column + known, -1);
  for (size_t f = 0; f < count; ++f) {
    const std::string name = lower(trimmed(fields[f]));
    for (size_t k = 0; k < known; ++k) {
      if (name != names[k]) continue;
      // A known column may appear once only. Names not in the list are ignored, though their
      // fields still count towards the width of a row.
      if (column[k] >= 0) {
        errors.push_back({origin, headerLine, ListProblem::BadHeader, ""});
        return errors;
      }
      column[k] = static_cast<int>(f);
    }
  }
  // Without SHA-1 or MD5 rows could not be matched to one another, so a CRC32 column alone is
  // refused.
  if (column[0] < 0 && column[1] < 0) {
    errors.push_back({origin, headerLine, ListProblem::BadHeader, ""});
    return errors;
  }
  const size_t columns = count;
  // Counts line breaks as an estimate: quoted breaks and blank lines make it too high, which costs
  // only memory. The 1 added below is for a last row without a line break.
  const size_t rows = static_cast<size_t>(
      std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n'));
  table.dumps.reserve(table.dumps.size() + rows + 1);
  reserveIndex(table.bySha1, table.bySha1.used + rows + 1);
  reserveIndex(table.byName, table.byName.used + rows + 1);
  while (true) {
    // A record may span several lines; errors give the one it starts on.
    const int start = line;
    const Record record = readRecord(text, at, line, fields, count);
    if (record == Record::End) break;
    if (record == Record::Empty) continue;
    if (record == Record::BadQuotes) {
      errors.push_back({origin, start, ListProblem::BadQuotes, ""});
      break;  // the open quote took the rest of the text
    }
    if (count != columns) {
      errors.push_back({origin, start, ListProblem::ColumnCount, ""});
      continue;
    }
    auto field = [&](size_t k) {
      // A column the header lacks reads as empty, which the checks take as not given.
      return column[k] < 0 ? std::string() : fields[static_cast<size_t>(column[k])];
    };
    KnownDump dump;
    dump.sha1 = field(0);
    dump.md5 = field(1);
    dump.crc32 = field(2);
    dump.name = field(4);
    dump.romver = field(5);
    dump.models = words(field(6));
    dump.kind = field(7);
    // CSV rows are taken as PS2 rows without the test that DAT rows go through.
    dump.ps2 = true;
    addRow(table, std::move(dump), field(3), origin, start, errors);
  }
  return errors;
}

// Built on the first call and shared from then on; problems in the built-in rows are not reported.
// The CSV path must never call this function, or it would re-enter the initialisation it is part
// of. Only the DAT path does, through builtinHolds.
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

// Picks the reader by content, not by extension: "<" first means XML, a word of letters and "("
// means clrmamepro, the rest is CSV. An empty file thus ends as a bad header.
std::vector<ListError> addKnownList(KnownTable& table, const std::string& path) {
  std::string text;
  ListError error{path, 0, ListProblem::CannotOpen, ""};
  if (!readWhole(path, text, error)) return {error};
  size_t first = text.compare(0, 3, byteOrderMark) == 0 ? 3 : 0;
  first = text.find_first_not_of(" \t\r\n", first);
  // The reader gets the text from its beginning, so the line numbers in errors are those of the
  // file.
  if (first != std::string::npos && text[first] == '<') return addKnownDat(table, text, path);
  if (first != std::string::npos && looksClrmamepro(text, first))
    return addKnownClrmamepro(table, text, path);
  return addKnownCsv(table, text, path);
}

KnownTable loadKnownTable(const std::vector<std::string>& paths, std::vector<ListError>& errors,
                          bool builtin) {
  // Works on a copy, so the shared built-in table stays as it is. The lists follow in the order
  // given, and for values that disagree the earliest source wins.
  KnownTable table = builtin ? builtinTable() : KnownTable();
  for (const std::string& path : paths) {
    std::vector<ListError> found = addKnownList(table, path);
    errors.insert(errors.end(), found.begin(), found.end());
  }
  return table;
}

namespace {

// The rows a verdict keeps: one per canonical name (rows without one, one per hashes). The
// names are those of the table, which outlives the verdict's making.
struct Seen {
  std::unordered_set<std::string_view> names;
  std::unordered_set<std::string> hashes;
  bool first(const KnownDump& dump) {
    if (!dump.name.empty()) return names.insert(dump.name).second;
    // The slashes keep the hashes apart, so an empty one cannot make two different rows look
    // alike.
    return hashes.insert(dump.sha1 + "/" + dump.md5 + "/" + dump.crc32).second;
  }
};

}  // namespace

Verdict judge(const ImageFacts& facts, const KnownTable& table) {
  Verdict verdict;
  Seen seen;
  const std::string sha1 = sha1Hex(facts.hashes), md5 = md5Hex(facts.hashes),
                    crc32 = crc32Hex(facts.hashes);
  for (const KnownDump& dump : table.dumps) {
    // The strongest hash a row has decides alone: a row whose SHA-1 differs is no match even if
    // its MD5 agrees. A CRC32 is weak, so it needs the same size beside it.
    const bool same = !dump.sha1.empty()  ? dump.sha1 == sha1
                      : !dump.md5.empty() ? dump.md5 == md5
                                          : dump.crc32 == crc32 && dump.size == facts.size;
    if (same && seen.first(dump)) verdict.matches.push_back(dump);
  }
  if (!verdict.matches.empty()) {
    verdict.status = KnownStatus::Known;
    return verdict;
  }
  // Reached only when no row has these bytes. A row with the same version record then means a
  // known version with different contents, hence Altered.
  if (facts.record) {
    const std::string romver(facts.record->begin(), facts.record->end());
    for (const KnownDump& dump : table.dumps)
      if (dump.romver == romver && seen.first(dump)) verdict.matches.push_back(dump);
    // Puts rows of the image's own size first and keeps the table's order within both groups.
    std::stable_partition(verdict.matches.begin(), verdict.matches.end(),
                          [&](const KnownDump& dump) { return dump.size == facts.size; });
  }
  verdict.status = verdict.matches.empty() ? KnownStatus::Unknown : KnownStatus::Altered;
  return verdict;
}
