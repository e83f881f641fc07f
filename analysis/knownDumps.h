// Known dumps: the built-in table of known PS2 boot-ROM images (data/known-dumps.csv, embedded
// at build time), extra lists the user names (Logiqx XML DAT files, or CSV files with the
// table's own header), and the verdict on one scanned image. Facts only: errors are codes with
// the file and line, for the front ends to word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/imageScan.h"
#include "platform/hashes.h"

struct KnownDump {
  std::string sha1, md5, crc32;  // lower-case hex; empty when the list gives none
  std::optional<uint64_t> size;
  std::string name;    // the canonical file name the lists use; empty when none gives one
  std::string romver;  // the 14 characters of its version record, or empty
  std::vector<std::string> models;
  std::string kind;    // "console", "devkit", "arcade", "other", or empty
  std::string origin;  // the list it came from: empty for the built-in table, else its path
};

struct KnownTable {
  std::vector<KnownDump> dumps;  // built-in rows first, then each list's in the order given
};

enum class ListProblem {
  CannotOpen,   // cannot be opened or read; detail: errno text of the system
  TooLarge,     // over MAX_KNOWN_LIST_SIZE
  BadXml,       // the XML reader stopped; detail: its own description
  NotDat,       // well-formed XML but no Logiqx "datafile"
  BadHeader,    // a CSV whose first line is not the table's header
  ColumnCount,  // a CSV line with more or fewer fields than the header
  BadQuotes,    // a CSV field whose quotes do not close
  BadField,     // a value that cannot be what its field holds; detail: the field's name
  NoHash,       // a row without SHA-1, MD5 or CRC-32
};

struct ListError {
  std::string path;
  int line = 0;  // 1-based; 0 when the error is about the whole file
  ListProblem problem = ListProblem::CannotOpen;
  std::string detail;
};

constexpr uint64_t MAX_KNOWN_LIST_SIZE = 64ull * 1024 * 1024;

// The built-in table (parsed from the embedded data on first use; safe on any thread).
const KnownTable& builtinTable();

// Adds the rows of the list at `path` to `table`; returns what was wrong with it. A CSV row
// that is wrong is left out and the others kept; an XML file that does not read is left out
// whole. A list never stops the others: see loadKnownTable.
std::vector<ListError> addKnownList(KnownTable& table, const std::string& path);

// The built-in table plus the lists at `paths`, each loaded whatever the others hold; every
// error goes to `errors`.
KnownTable loadKnownTable(const std::vector<std::string>& paths, std::vector<ListError>& errors);

// Rows of CSV text in the table's format (for the built-in data and for CSV lists), and the
// "rom" elements of a Logiqx DAT text, each row's romver from its name (romverFromName).
std::vector<ListError> addKnownCsv(KnownTable& table, const std::string& text,
                                   const std::string& origin);
std::vector<ListError> addKnownDat(KnownTable& table, const std::string& text,
                                   const std::string& origin);

// The version record a list's canonical name implies: "ps2-0160a-20011004.bin" and
// "ps2-0120jd-20000902-185015.bin" give "0160AC20011004" and "0120JD20000902"; empty for
// names of any other form (two dates, no date).
std::string romverFromName(const std::string& name);

enum class KnownStatus {
  Known,    // its bytes are those of a known dump
  Altered,  // its version record is a known dump's, its bytes are not
  Unknown,  // neither
};

struct Verdict {
  KnownStatus status = KnownStatus::Unknown;
  // Known: the rows whose bytes it has (the SHA-1; the MD5 for rows with only an MD5; CRC-32
  // and size for list rows with neither). Altered: the rows that carry its version record,
  // those of its own size first. One row per canonical name.
  std::vector<KnownDump> matches;
};

Verdict judge(const ImageFacts& facts, const KnownTable& table);

// Lower-case hex of the scanned hashes, as the lists write them.
std::string sha1Hex(const platform::ImageHashes& hashes);
std::string md5Hex(const platform::ImageHashes& hashes);
std::string crc32Hex(const platform::ImageHashes& hashes);
