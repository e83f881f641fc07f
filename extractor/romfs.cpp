#include "romfs.h"

#include <cstring>

#include "tarvexTexts.h"

RomFatEntry romfat[MAX_ROMFAT_ENTRIES];
int16_t numFileFound;
FILE* psromfile;
FILE* conOut = stdout;
FILE* conErr = stderr;

namespace {

// Reads one 16-byte record into `entry`. Bytes past the end of the image read as zero.
// True when the whole record was there.
bool readRecord(RomFatEntry& entry) {
  unsigned char raw[ROMFAT_RECORD_SIZE] = {};
  const size_t got = std::fread(raw, 1, sizeof raw, psromfile);
  entry = decodeRecord(raw);
  return got == sizeof raw;
}

}  // namespace

RomFatEntry decodeRecord(const unsigned char (&raw)[ROMFAT_RECORD_SIZE]) {
  RomFatEntry entry{};
  std::memcpy(entry.fileName, raw, 10);
  entry.extInfoSize = static_cast<uint16_t>(raw[10] | raw[11] << 8);
  entry.fileSize = static_cast<uint32_t>(raw[12]) | static_cast<uint32_t>(raw[13]) << 8 |
                   static_cast<uint32_t>(raw[14]) << 16 | static_cast<uint32_t>(raw[15]) << 24;
  return entry;
}

bool isResetRecord(const RomFatEntry& entry) {
  return std::memcmp(entry.fileName, "RESET", 6) == 0;
}

void resetRomfs() {
  std::memset(romfat, 0, sizeof romfat);
  numFileFound = 0;
}

void entryName(const RomFatEntry& entry, char (&name)[11]) {
  std::memcpy(name, entry.fileName, 10);
  name[10] = '\0';
}

void parseDir() {
  std::fseek(psromfile, 0, SEEK_SET);
  // The table starts at a multiple of 16 with the record named "RESET".
  while (readRecord(romfat[0]) && !isResetRecord(romfat[0])) {
  }
  if (!isResetRecord(romfat[0])) {
    std::fputs(tarvextexts::noTable, conOut);
    return;
  }
  uint32_t currentFileOffset = 0;
  int i = 0;
  while (i < MAX_ROMFAT_ENTRIES && romfat[i].fileName[0] != '\0') {
    romfat[i].fileOffset = currentFileOffset;
    currentFileOffset = nextFileOffset(currentFileOffset, romfat[i].fileSize);
    ++i;
    if (i < MAX_ROMFAT_ENTRIES) readRecord(romfat[i]);
  }
  numFileFound = static_cast<int16_t>(i);
}
