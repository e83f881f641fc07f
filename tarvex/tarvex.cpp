#include "tarvex/tarvex.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fileSystem.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "romfs/fileName.h"
#include "romfs/romfs.h"
#include "tarvex/tarvexTexts.h"

#ifndef TARVEX_VERSION
#error "the build passes TARVEX_VERSION"
#endif

int16_t listOnly;
FILE* conOut = stdout;
FILE* conErr = stderr;

namespace {

using namespace tarvextexts;

// Set when an output file could not be created or written in full.
bool writeFailed;
// The names written in this run. A file system that ignores letter case would make a second
// entry differing only in case replace the first, so such an entry is refused on every system
// and an image extracts the same everywhere.
std::vector<std::string> namesWritten;

void report(const char* prefix, const char* text) {
  std::fflush(conOut);  // the progress text comes first on a shared console
  std::fprintf(conErr, errorLineFormat, prefix, text);
}

void failEntry(const char* text) {
  report(failedPrefix, text);
  writeFailed = true;
}

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The earlier name written that `name` would replace on a file system ignoring letter case.
const std::string* writtenBefore(const std::string& name) {
  for (const std::string& earlier : namesWritten)
    if (sameIgnoringAsciiCase(earlier, name)) return &earlier;
  return nullptr;
}

// Why `path` could not be opened as an image, where the opener left no reason of its own:
// it is not there, or it is something other than a regular file.
const char* notAnImage(const char* path) {
  if (platform::folderExists(path)) return notRegularFile;
  // The C++ library of the Windows build does not see pipes and devices under Wine.
  std::error_code ec;
  const bool missing =
      std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
  return missing && !platform::fileExists(path) ? std::strerror(ENOENT) : notRegularFile;
}

// The words for a copy that failed: tarvex's own where the refusal is its own rule, else the
// system's.
const char* copyFailure(int error) { return error == ELOOP ? linkInTheWay : std::strerror(error); }

}  // namespace

void showHelp() { std::fputs(usage, conOut); }

void writeFile(const char* fileName, uint64_t fileOffset, uint32_t fileSize) {
  // A name may hold bytes that a terminal takes as commands or line ends: they are shown as
  // \xNN, never sent as they are.
  const std::string shown = printableName(fileName);
  if (listOnly == 1) {
    std::fprintf(conOut, listLineFormat, shown.c_str(), static_cast<unsigned long long>(fileOffset),
                 static_cast<unsigned long>(fileSize));
    return;
  }
  std::fprintf(conOut, copyFormat, shown.c_str(), static_cast<unsigned long long>(fileOffset),
               static_cast<unsigned long>(fileSize));
  // The name comes from the image: it may only name a plain file in the current folder.
  if (!isPlainFileName(fileName)) {
    failEntry(notPlainName);
    return;
  }
  if (const std::string* earlier = writtenBefore(fileName)) {
    // The same name twice replaces this run's own file: the system's words say it is there.
    failEntry(*earlier == fileName ? std::strerror(EEXIST) : otherCaseWritten);
    return;
  }
  // Only the bytes the image holds are written; none are made up past its end. An entry that
  // starts past the end gets none: its 64-bit offset never wraps back into the image.
  uint64_t copied = 0;
  const int error =
      platform::replaceFileWithCopy(fileName, psromfile, fileOffset, fileSize, copied);
  if (error != 0) {
    failEntry(copyFailure(error));
    return;
  }
  namesWritten.push_back(fileName);
  if (copied < fileSize) {
    failEntry(cutShort);
    return;
  }
  std::fputs(copyDone, conOut);
}

void generateFiles() {
  for (int i = 0; i < numFileFound; ++i) {
    char name[11];
    entryName(romfat[i], name);
    if (std::strcmp(name, "-") == 0) continue;
    writeFile(name, romfat[i].fileOffset, romfat[i].fileSize);
  }
}

bool extract(const char* fileName) {
  // Only a regular file is an image: a pipe or a device would block or never end, and a
  // folder opens as a stream on some systems.
  errno = 0;
  psromfile = platform::openRegularFile(fileName);
  if (!psromfile) {
    report(openFailedPrefix, errno != 0 ? std::strerror(errno) : notAnImage(fileName));
    return false;
  }
  // A file of the kernel's pseudo file systems claims a size it does not have and may block a
  // read for ever.
  if (platform::onPseudoFileSystem(psromfile)) {
    std::fclose(psromfile);
    psromfile = nullptr;
    report(openFailedPrefix, notRegularFile);
    return false;
  }
  if (!parseDir()) std::fputs(noTable, conOut);
  if (numFileFound > 0) generateFiles();
  std::fclose(psromfile);
  psromfile = nullptr;
  return true;
}

int tarvexMain(int argc, char** argv) {
  resetRomfs();
  listOnly = 0;
  writeFailed = false;
  namesWritten.clear();
  std::fprintf(conOut, bannerFormat, TARVEX_VERSION);
  int status = 1;
  if (argc != 3) {
    showHelp();
  } else {
    switch (argv[1][0]) {
      case 'l':
      case 'L':
        listOnly = 1;
        [[fallthrough]];
      case 'x':
      case 'X':
        if (extract(argv[2])) status = numFileFound > 0 && !writeFailed ? 0 : 1;
        break;
      case 'c':
      case 'C':
        std::fputs(notSupported, conOut);
        break;
      default:
        showHelp();
        break;
    }
  }
  // A listing that could not be written (a full disk, a closed pipe) is no success.
  if (std::fflush(conOut) != 0 || std::ferror(conOut)) status = 1;
  return status;
}
