// The ROM file system of a PS2 BIOS image: finding its directory table, reading the entries
// and working out where each file's data begin. State is module-level, as in the extractor.
#pragma once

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

// Copies an entry's name out of its 10-byte field as a terminated string.
void entryName(const RomFatEntry& entry, char (&name)[11]);
