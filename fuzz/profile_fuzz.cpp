// Fuzz target: the profile text functions, in memory. The input is a section, a key and a
// value, each ending with a zero byte, then the text of a file. Every key the text holds is
// read before and after each write: writing back a value just read changes no key; writing
// the input's value changes no other key; and a value written under a well-formed name reads
// back as written. Lines keep their line ends: a text of LF lines stays one.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/profileText.h"

namespace {

struct Key {
  std::string section, key;
};

[[noreturn]] void fail(const char* what, const Key& k) {
  std::fprintf(stderr, "profile fuzz: %s: [%s] %s\n", what, k.section.c_str(), k.key.c_str());
  std::abort();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// Names match without regard to letter case or to blanks around them, as on Windows.
bool sameKey(const Key& a, const Key& b) {
  return sameName(trim(a.section), trim(b.section)) && sameName(trim(a.key), trim(b.key));
}

// The section and key names the text seems to hold, by the usual layout of profile files;
// only used to choose what to read, so a rough reading does.
std::vector<Key> keysIn(const std::string& text) {
  std::vector<Key> keys;
  std::string section;
  size_t start = 0;
  while (start < text.size() && keys.size() < 24) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = trim(line.substr(
          1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
      continue;
    }
    keys.push_back({section, trim(line.substr(0, line.find('=')))});
  }
  return keys;
}

std::vector<std::string> readAll(const std::string& text, const std::vector<Key>& keys) {
  std::vector<std::string> values;
  for (const Key& k : keys) values.push_back(platform::readProfileText(text, k.section, k.key));
  return values;
}

void unchangedBut(const std::string& text, const std::vector<Key>& keys,
                  const std::vector<std::string>& before, const Key* written, const char* what) {
  const std::vector<std::string> after = readAll(text, keys);
  for (size_t k = 0; k < keys.size(); ++k)
    if ((!written || !sameKey(keys[k], *written)) && after[k] != before[k]) fail(what, keys[k]);
}

// Names and values a profile file holds as they are.
// Any section name of one line reads back; a key only when it is none of a comment, a section
// header, or blanks around a name.
bool wellFormedKey(const std::string& k) {
  return k == trim(k) && (k.empty() || !std::strchr(";[", k[0]));
}
bool wellFormedValue(const std::string& v) {
  if (v != trim(v) || v.find_first_of("\r\n") != std::string::npos) return false;
  return !(v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string part[3];
  size_t at = 0;
  for (std::string& p : part) {
    const size_t end = input.find('\0', at);
    if (end == std::string::npos) return 0;
    p = input.substr(at, end - at);
    at = end + 1;
  }
  const Key target{part[0], part[1]};
  const std::string& value = part[2];
  const std::string text = input.substr(at);
  std::vector<Key> keys = keysIn(text);
  keys.push_back(target);
  const std::vector<std::string> before = readAll(text, keys);

  // Write what was read: nothing changes. A value with blanks at its ends or in quotes (read
  // from inside quotes) is not written as it reads, by any profile writer, Windows' included.
  if (const std::optional<std::string> same =
          wellFormedValue(before[0])
              ? platform::writeProfileText(text, keys[0].section, keys[0].key, before[0])
              : std::nullopt)
    unchangedBut(*same, keys, before, nullptr, "writing back a value read changed a key");
  // Keys are the program's own, so a key may start a new line (the log's "\r\n" key does, with
  // an empty value), hold '=' or begin with '[', and then reads as another key or a section
  // header: such writes are left out here.
  const bool logEnd = target.key == "\r\n" && value.empty();
  if ((!logEnd && target.key.find_first_of("\r\n") != std::string::npos) ||
      target.key.find('=') != std::string::npos || trim(target.key).starts_with('['))
    return 0;
  // Write a new value: only that key changes, and a refused write changes nothing.
  const std::optional<std::string> changed =
      platform::writeProfileText(text, target.section, target.key, value);
  const bool written = changed.has_value();
  unchangedBut(changed.value_or(text), keys, before, written ? &target : nullptr,
               "a write changed another key");
  const bool singleLine = (target.section + value).find_first_of("\r\n") == std::string::npos;
  if (written != singleLine) fail("a write was refused or let through wrongly", target);
  const bool lfText = text.find('\n') != std::string::npos && text.find('\r') == std::string::npos;
  if (written && lfText && target.key.find('\r') == std::string::npos &&
      changed->find('\r') != std::string::npos)
    fail("a write into a text of LF lines wrote a CR", target);
  if (written && !logEnd && wellFormedKey(target.key) && wellFormedValue(value) &&
      platform::readProfileText(*changed, target.section, target.key) != value)
    fail("a value written does not read back", target);
  return 0;
}
