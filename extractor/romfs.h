// The ROM file system of a PS2 BIOS image: finding its directory table, reading the entries
// and working out where each file's data begin. State is module-level, as in the extractor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct RomFatEntry {
  char fileName[10];  // as on disk; a name shorter than 10 bytes ends with a zero byte
  uint16_t extInfoSize;
  uint32_t fileSize;
  uint32_t fileOffset;  // computed, never read from disk
};

constexpr int MAX_ROMFAT_ENTRIES = 200;

extern RomFatEntry romfat[MAX_ROMFAT_ENTRIES];
extern int16_t numFileFound;
extern FILE* psromfile;

// Where messages go; stdout and stderr unless a caller (a test, a fuzzer) redirects them.
extern FILE* conOut;
extern FILE* conErr;

// Zero-fills the table and the count, as at program start.
void resetRomfs();

// Finds the table in psromfile and fills romfat and numFileFound; on failure prints the
// "unable to locate" message and leaves numFileFound at 0.
void parseDir();

// The reader's rules, for callers that look at a table without the module state:
// Size in bytes of one directory record on disk.
constexpr size_t ROMFAT_RECORD_SIZE = 16;
// Decodes one 16-byte record (name, extended-information size, file size; fileOffset zero).
RomFatEntry decodeRecord(const unsigned char (&raw)[ROMFAT_RECORD_SIZE]);
// Whether a record is the table's first: the name "RESET" with its terminating zero byte.
bool isResetRecord(const RomFatEntry& entry);
// Where the entry after one of `size` bytes at `offset` begins: the next multiple of 16.
// `Offset` is 32-bit in the extractor (and wraps as it does there), 64-bit for checks.
template <typename Offset>
Offset nextFileOffset(Offset offset, uint32_t size) {
  if ((size & 0xFu) == 0) return offset + size;
  return (offset + size + 16u) & ~static_cast<Offset>(0xFu);
}

// Copies an entry's name out of its 10-byte field as a terminated string.
void entryName(const RomFatEntry& entry, char (&name)[11]);
