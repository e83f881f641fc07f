#include "romfs/fileName.h"

#include <cstring>

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDeviceName(std::string_view name) {
  // The device is the part before the first dot, blanks at its end not counting.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = upper(c);
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : devices)
    if (base == d) return true;
  if (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0) return false;
  // A port number: 0-9, or the superscript digits 1, 2, 3 (U+00B9, U+00B2, U+00B3).
  if (base.size() == 4) return base[3] >= '0' && base[3] <= '9';
  return base.size() == 5 && base[3] == '\xC2' &&
         (base[4] == '\xB9' || base[4] == '\xB2' || base[4] == '\xB3');
}

}  // namespace

// Length of the UTF-8 sequence that starts `text`, or 0 when it is no shortest-form sequence
// of a scalar value (overlong, a surrogate, past U+10FFFF, or cut short).
size_t utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // the surrogates U+D800-DFFF
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;  // a continuation byte, C0/C1 (overlong) or F5-FF
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t k = 0; k < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*", c)) return false;
    const size_t length = utf8SequenceLength(name.substr(k));
    if (length == 0) return false;
    k += length;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !isDeviceName(name);
}

std::string printableName(std::string_view name) {
  std::string shown;
  for (const char byte : name) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += byte;
    }
  }
  return shown;
}
