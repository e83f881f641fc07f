#include "fileName.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

bool isDeviceName(const char* name) {
  // The device is the part before the first dot, blanks at its end not counting.
  std::string base(name, std::strcspn(name, "."));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : devices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
    const unsigned char digit = static_cast<unsigned char>(base[3]);
    // 0-9 and the superscript digits 1, 2, 3 of the ANSI code page.
    return std::isdigit(digit) || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  }
  return false;
}

}  // namespace

bool isPlainFileName(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (size_t k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(name[k]);
    if (c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*", c)) return false;
  }
  if (name[length - 1] == '.' || name[length - 1] == ' ') return false;
  return !isDeviceName(name);
}

std::string printableName(const char* name) {
  std::string shown;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += *p;
    }
  }
  return shown;
}
