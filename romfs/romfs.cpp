/*
 * Searches an image in 16-byte steps for the "RESET" record, reads the table from there and
 * derives each file's offset from the sizes before it. parseDir does the reading on psromfile,
 * which the caller must have opened, and publishes the outcome in romfat and numFileFound;
 * decodeRecord and layOutTable work on memory alone. A failed search leaves both globals as they
 * were, so resetRomfs has to run first.
 */
#include "romfs/romfs.h"

#include <algorithm>
#include <cstring>

RomFatEntry romfat[MAX_ROMFAT_ENTRIES];
int16_t numFileFound;
FILE* psromfile;

RomFatEntry decodeRecord(const unsigned char (&raw)[ROMFAT_RECORD_SIZE]) {
  RomFatEntry entry{};
  std::memcpy(entry.fileName, raw, 10);
  // Little-endian whatever the host: bytes 34 12 give 0x1234.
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

std::vector<RomFatEntry> layOutTable(const uint8_t* table, size_t available) {
  std::vector<RomFatEntry> entries;
  uint64_t offset = 0;
  while (entries.size() < static_cast<size_t>(MAX_ROMFAT_ENTRIES)) {
    unsigned char raw[ROMFAT_RECORD_SIZE] = {};
    const size_t at = entries.size() * ROMFAT_RECORD_SIZE;
    if (at < available) std::memcpy(raw, table + at, std::min(ROMFAT_RECORD_SIZE, available - at));
    RomFatEntry entry = decodeRecord(raw);
    if (entry.fileName[0] == '\0') break;
    entry.fileOffset = offset;
    // A size of 18 at offset 0 puts the next file at 32; a size of 32 also puts it at 32, without
    // padding.
    offset = nextFileOffset(offset, entry.fileSize);
    entries.push_back(entry);
  }
  return entries;
}

bool parseDir() {
  std::fseek(psromfile, 0, SEEK_SET);
  // The table starts at a multiple of 16 with the record named "RESET"; a record cut by the end
  // of the file reads as zero where the file ended.
  unsigned char table[ROMFAT_TABLE_BYTES] = {};
  size_t got = 0;
  for (;;) {
    unsigned char raw[ROMFAT_RECORD_SIZE] = {};
    got = std::fread(raw, 1, sizeof raw, psromfile);
    if (isResetRecord(decodeRecord(raw))) {
      std::memcpy(table, raw, sizeof raw);
      break;
    }
    // Tested after the name, so a "RESET" record cut by the end of the file is still found.
    if (got < sizeof raw) return false;
  }
  if (got == ROMFAT_RECORD_SIZE) got += std::fread(table + got, 1, sizeof table - got, psromfile);
  const std::vector<RomFatEntry> entries = layOutTable(table, got);
  std::copy(entries.begin(), entries.end(), romfat);
  numFileFound = static_cast<int16_t>(entries.size());
  return true;
}
