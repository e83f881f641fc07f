// The ROM file system of a PS2 BIOS image: finding its directory table, reading the entries
// and working out where each file's data begin. State is module-level, as in the extractor;
// the table walk itself is a pure function that every reader of a table shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct RomFatEntry {
  char fileName[10];  // as on disk; a name shorter than 10 bytes ends with a zero byte
  uint16_t extInfoSize;
  uint32_t fileSize;
  // Computed, never read from disk. 64-bit: sizes near 4 GiB must not wrap an offset back into
  // the image.
  uint64_t fileOffset;
};

constexpr int MAX_ROMFAT_ENTRIES = 200;

extern RomFatEntry romfat[MAX_ROMFAT_ENTRIES];
extern int16_t numFileFound;
extern FILE* psromfile;

// Zero-fills the table and the count, as at program start.
void resetRomfs();

// Finds the table in psromfile and fills romfat and numFileFound. False when there is no table
// (numFileFound stays 0); the caller says so in its own words.
bool parseDir();

// Size in bytes of one directory record on disk.
constexpr size_t ROMFAT_RECORD_SIZE = 16;
// Bytes of the table that are ever read: the records of the most entries held.
constexpr size_t ROMFAT_TABLE_BYTES = MAX_ROMFAT_ENTRIES * ROMFAT_RECORD_SIZE;
// Decodes one 16-byte record (name, extended-information size, file size; fileOffset zero).
RomFatEntry decodeRecord(const unsigned char (&raw)[ROMFAT_RECORD_SIZE]);
// Whether a record is the table's first: the name "RESET" with its terminating zero byte.
bool isResetRecord(const RomFatEntry& entry);
// Where the entry after one of `size` bytes at `offset` begins: the next multiple of 16.
inline uint64_t nextFileOffset(uint64_t offset, uint32_t size) {
  if ((size & 0xFu) == 0) return offset + size;
  return (offset + size + 16u) & ~uint64_t{0xF};
}

// The table walk: the entries of the table whose "RESET" record starts `table`, of which
// `available` bytes are there (the rest read as zero, as from a file that ends), with their
// offsets laid out. It ends at the first record with an empty name or after
// MAX_ROMFAT_ENTRIES entries.
std::vector<RomFatEntry> layOutTable(const uint8_t* table, size_t available);

// Copies an entry's name out of its 10-byte field as a terminated string.
void entryName(const RomFatEntry& entry, char (&name)[11]);
