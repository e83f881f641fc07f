// Fuzz target: the check of entry names as plain file names. Every name it accepts must be
// one file in the current folder on every system: no separator, drive or stream colon, no
// "." or "..", no control character, no Windows device name, nothing Windows would trim; and
// creating it here must make exactly that one file, here.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "romfs/fileName.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "fileName fuzz: %s: \"", what);
  for (unsigned char c : name) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  std::fputs("\"\n", stderr);
  std::abort();
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A Windows device: its base (before the first dot, blanks at the end dropped) is one of these.
bool namesDevice(const std::string& name) {
  std::string base = upper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == d) return true;
  if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
    return false;
  const unsigned char digit = static_cast<unsigned char>(base[3]);
  return std::isdigit(digit) || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

const char* whyNotPlain(const std::string& name) {
  if (name.empty()) return "empty";
  if (name == "." || name == "..") return "a folder reference";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "a control character";
    if (std::strchr("/\\:", c)) return "a separator or colon";
    if (std::strchr("<>\"|?*", c)) return "a character Windows refuses";
  }
  if (name.back() == '.' || name.back() == ' ') return "an end Windows trims";
  if (namesDevice(name)) return "a device name";
  return nullptr;
}

int entriesHere() {
  DIR* dir = opendir(".");
  int count = 0;
  while (const dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++count;
  closedir(dir);
  return count;
}

// Accepted names are created in an empty folder of this process; the fuzzer's own folder is
// the current one again between runs.
int homeFolder = -1;
std::string emptyFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/corvane-fuzz-name-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  emptyFolder = folder;
  homeFolder = open(".", O_RDONLY | O_DIRECTORY);
  std::atexit([] { rmdir(emptyFolder.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const bool plain = isPlainFileName(name.c_str());
  // Every byte counts: a name holding a NUL is never plain, whatever comes before it.
  if (name.size() < size &&
      isPlainFileName(std::string_view(reinterpret_cast<const char*>(data), size)))
    fail("a name with a NUL byte is taken as plain", name);
  const char* why = whyNotPlain(name);
  if (plain && why) fail(why, name);
  // Device names and the other rules do not depend on letter case.
  if (isPlainFileName(upper(name).c_str()) != plain) fail("letter case changes the answer", name);
  if (!plain || name.size() > 255) return 0;
  if (chdir(emptyFolder.c_str()) != 0) fail("cannot enter the empty folder", name);
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) fail("an accepted name cannot be created", name);
  close(fd);
  const bool one = entriesHere() == 1 && access(name.c_str(), F_OK) == 0;
  unlink(name.c_str());
  if (fchdir(homeFolder) != 0) fail("cannot go back", name);
  if (!one) fail("an accepted name did not make exactly one file here", name);
  return 0;
}
