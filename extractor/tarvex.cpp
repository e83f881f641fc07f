#include "tarvex.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileName.h"
#include "romfs.h"

int16_t listOnly;

namespace {

constexpr size_t BUFF_SIZE = 16384;
unsigned char buff[BUFF_SIZE];
// The image being read, so that no entry can be written over it.
const char* romFileName = "";
// Set when an output file could not be created or written in full.
bool writeFailed;

// The standard error report: prefix, colon, blank, the system's text for `error`.
void reportError(const char* prefix, int error) {
  std::fflush(conOut);  // the progress text comes first on a shared console
  std::fprintf(conErr, "%s: %s\n", prefix, std::strerror(error));
}

// 64-bit seek, so that offsets past 2 GiB do not wrap on 32-bit Windows.
bool seekTo(FILE* file, uint32_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

void showHelp() {
  std::fputs(
      "Utility for copying files between TARVEX FS and your native FS\n"
      "usage:\n"
      "To extract file from TARVEX FS: tarvex x <romfilename>\n"
      "To compose TARVEX FS: tarvex c <romfilename>\n"
      "To list file in TARVEX FS: tarvex l <romfilename>\n",
      conOut);
}

void writeFile(const char* fileName, uint32_t fileOffset, uint32_t fileSize) {
  if (listOnly == 1) {
    std::fprintf(conOut, "Found '%s' at offset:%lu, size:%lu\n", fileName,
                 static_cast<unsigned long>(fileOffset), static_cast<unsigned long>(fileSize));
    return;
  }
  std::fprintf(conOut, "Creating file:%s, offset:%lu, size:%lu...", fileName,
               static_cast<unsigned long>(fileOffset), static_cast<unsigned long>(fileSize));
  // The name comes from the image: it may only name a plain file in the current folder.
  if (!isPlainFileName(fileName)) {
    reportError("Failed:", EINVAL);
    writeFailed = true;
    return;
  }
  // An entry named like the image would truncate it while it is being read, and writing
  // through a link that is already there would change a file outside the current folder.
  std::error_code ec;
  if (std::filesystem::is_symlink(fileName, ec) ||
      std::filesystem::equivalent(fileName, romFileName, ec)) {
    reportError("Failed:", EEXIST);
    writeFailed = true;
    return;
  }
  FILE* outfile = std::fopen(fileName, "wb");
  if (!outfile) {
    reportError("Failed:", errno);
    writeFailed = true;
    return;
  }
  // Past the end of the image (or where it cannot be read) the copy holds zero bytes.
  bool readable = seekTo(psromfile, fileOffset);
  bool written = true;
  uint32_t byteRemain = fileSize;
  while (byteRemain > 0) {
    const uint16_t sizeToWrite =
        byteRemain > BUFF_SIZE ? BUFF_SIZE : static_cast<uint16_t>(byteRemain);
    byteRemain -= sizeToWrite;
    size_t got = readable ? std::fread(buff, 1, sizeToWrite, psromfile) : 0;
    if (got < sizeToWrite) {
      std::memset(buff + got, 0, sizeToWrite - got);
      readable = false;
    }
    if (std::fwrite(buff, 1, sizeToWrite, outfile) != sizeToWrite) {
      written = false;
      break;
    }
  }
  const int writeError = errno;
  if (std::fclose(outfile) != 0 || !written) {
    reportError("Failed:", written ? errno : writeError);
    writeFailed = true;
    return;
  }
  std::fputs("ok!\n", conOut);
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
  // A folder opens as a stream on some systems; it is no image on any.
  std::error_code ec;
  if (std::filesystem::is_directory(fileName, ec)) {
    reportError("open ps2 rom file failed", EISDIR);
    return false;
  }
  romFileName = fileName;
  psromfile = std::fopen(fileName, "rb");
  if (!psromfile) {
    reportError("open ps2 rom file failed", errno);
    return false;
  }
  parseDir();
  if (numFileFound > 0) generateFiles();
  std::fclose(psromfile);
  psromfile = nullptr;
  return true;
}

int tarvexMain(int argc, char** argv) {
  resetRomfs();
  listOnly = 0;
  writeFailed = false;
  std::fputs("TARVEX v0.1 by the Corvane team (https://corvane.example.org/)\n", conOut);
  if (argc != 3) {
    showHelp();
    return 1;
  }
  switch (argv[1][0]) {
    case 'l':
    case 'L':
      listOnly = 1;
      [[fallthrough]];
    case 'x':
    case 'X':
      if (!extract(argv[2])) return 1;
      return numFileFound > 0 && !writeFailed ? 0 : 1;
    case 'c':
    case 'C':
      std::fputs("Not support yet !\n", conOut);
      return 1;
    default:
      showHelp();
      return 1;
  }
}
