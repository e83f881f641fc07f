// A text is taken as lines (LF or CRLF ends). A line whose first non-blank character is '['
// starts a section named by what lies up to its last ']', blanks trimmed. Inside a section, a
// line starting with ';' is a comment; any other non-blank line is a key: the text before its
// first '=' (or the whole line), blanks trimmed.
#include "platform/profileText.h"

#include <vector>

namespace platform {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (lowerAscii(a[k]) != lowerAscii(b[k])) return false;
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool sectionNameOf(std::string_view line, std::string_view& name) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text[0] != '[') return false;
  // As Windows does: the name runs to the last ']', so a name may itself hold one.
  const size_t close = text.rfind(']');
  name = trimmed(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
  return true;
}

bool keyNameOf(std::string_view line, std::string_view& key) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text[0] == ';') return false;
  key = trimmed(text.substr(0, text.find('=')));
  return true;
}

struct SectionSpan {
  size_t header = 0, end = 0;  // header line, one past its last line
  bool found = false;
};

SectionSpan findSection(const std::vector<std::string_view>& lines, const std::string& asked) {
  const std::string_view section = trimmed(asked);  // names are compared trimmed, on both sides
  SectionSpan span;
  std::string_view name;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!sectionNameOf(lines[k], name)) continue;
    if (span.found) {
      span.end = k;
      return span;
    }
    if (sameIgnoringCase(name, section)) {
      span.header = k;
      span.found = true;
    }
  }
  span.end = lines.size();
  return span;
}

// Index of the first line of `span` holding `key`, or npos.
size_t findKey(const std::vector<std::string_view>& lines, const SectionSpan& span,
               const std::string& asked) {
  const std::string_view key = trimmed(asked);
  std::string_view name;
  for (size_t k = span.header + 1; k < span.end; ++k)
    if (keyNameOf(lines[k], name) && sameIgnoringCase(name, key)) return k;
  return std::string::npos;
}

}  // namespace

std::string readProfileText(std::string_view text, const std::string& section,
                            const std::string& key) {
  const std::vector<std::string_view> lines = splitLines(text);
  const SectionSpan span = findSection(lines, section);
  if (!span.found) return {};
  const size_t at = findKey(lines, span, key);
  if (at == std::string::npos) return {};
  const size_t equals = lines[at].find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view value = trimmed(lines[at].substr(equals + 1));
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<std::string> writeProfileText(std::string_view text, const std::string& section,
                                            const std::string& key, const std::string& value) {
  if (!isSingleLine(section) || !isSingleLine(value)) return std::nullopt;
  std::vector<std::string_view> lines = splitLines(text);
  const std::string written = key + "=" + value;
  const std::string header = "[" + section + "]";
  std::string renamed;  // the key in the spelling the text gives it
  const SectionSpan span = findSection(lines, section);
  if (!span.found) {
    lines.push_back(header);
    lines.push_back(written);
  } else if (const size_t at = findKey(lines, span, key); at != std::string::npos) {
    std::string_view name;
    keyNameOf(lines[at], name);
    renamed = std::string(name) + "=" + value;
    lines[at] = renamed;
  } else {
    // A new key follows the section's last non-blank line, before blanks ahead of the next one.
    size_t after = span.end;
    while (after > span.header + 1 && trimmed(lines[after - 1]).empty()) --after;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), written);
  }
  std::string out;
  out.reserve(text.size() + written.size() + header.size() + 2 * lines.size());
  for (const std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace platform
