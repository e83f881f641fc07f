// Fuzz target: the directory-table reader, its table walk and the list walk of tarvex over any
// image, read through a memory stream. Checks the table against a plain model of the layout
// rules (offsets in 64 bits), the list text line by line, and that listing never creates a file.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "romfs/romfs.h"
#include "tarvex/tarvex.h"

namespace {

struct ModelEntry {
  std::string name;
  uint32_t size;
  uint64_t offset;
};

// The 16 bytes of the record at `at`, zero where the image ends.
void recordAt(const uint8_t* data, size_t size, size_t at, uint8_t (&record)[16]) {
  std::memset(record, 0, sizeof record);
  if (at < size) std::memcpy(record, data + at, size - at < 16 ? size - at : 16);
}

// The table as the layout rules describe it, read from the bytes directly; `tableAt` is where
// its first record lies.
std::vector<ModelEntry> modelTable(const uint8_t* data, size_t size, size_t& tableAt) {
  std::vector<ModelEntry> table;
  uint8_t record[16];
  size_t at = 0;
  for (;; at += 16) {
    recordAt(data, size, at, record);
    if (std::memcmp(record, "RESET", 6) == 0) break;
    if (at + 16 > size) return table;  // a cut record, or none, ends the search
  }
  tableAt = at;
  uint64_t offset = 0;
  for (int i = 0; i < MAX_ROMFAT_ENTRIES; ++i, at += 16) {
    recordAt(data, size, at, record);
    if (record[0] == 0) break;
    const uint32_t fileSize =
        record[12] | record[13] << 8 | record[14] << 16 | static_cast<uint32_t>(record[15]) << 24;
    table.push_back({std::string(reinterpret_cast<const char*>(record),
                                 strnlen(reinterpret_cast<const char*>(record), 10)),
                     fileSize, offset});
    offset = (offset + fileSize + 15) / 16 * 16;
  }
  return table;
}

// A name as the list line shows it: control bytes as \xNN.
std::string shown(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += c < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return out;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "romfs fuzz: %s\n", what);
  std::abort();
}

bool folderIsEmpty() {
  DIR* dir = opendir(".");
  if (!dir) return false;
  bool empty = true;
  while (const dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  closedir(dir);
  return empty;
}

// Each run lists inside an empty folder of this process, so that a stray file shows; the
// fuzzer's own folder is the current one again between runs.
int homeFolder = -1;
std::string emptyFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/corvane-fuzz-romfs-XXXXXX";
  if (!mkdtemp(folder)) fail("no working folder");
  emptyFolder = folder;
  homeFolder = open(".", O_RDONLY | O_DIRECTORY);
  std::atexit([] { rmdir(emptyFolder.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // fmemopen wants a writable buffer
  resetRomfs();
  psromfile = fmemopen(size ? bytes.data() : nullptr, size, "rb");
  if (!psromfile) fail("fmemopen failed");
  char* text = nullptr;
  size_t textSize = 0;
  FILE* out = open_memstream(&text, &textSize);
  conOut = out;
  listOnly = 1;
  if (chdir(emptyFolder.c_str()) != 0) fail("cannot enter the empty folder");

  const bool found = parseDir();
  size_t tableAt = 0;
  const std::vector<ModelEntry> model = modelTable(data, size, tableAt);
  if (found != !model.empty()) fail("table found differs from the model");
  if (numFileFound < 0 || numFileFound > MAX_ROMFAT_ENTRIES) fail("count out of range");
  if (static_cast<size_t>(numFileFound) != model.size()) fail("entry count differs from the model");
  // The walk alone, over the bytes from the table on, as the structure check calls it.
  const std::vector<RomFatEntry> walked =
      found ? layOutTable(data + tableAt, size - tableAt) : std::vector<RomFatEntry>{};
  if (walked.size() != model.size()) fail("walk count differs from the model");
  std::string expected;
  for (int i = 0; i < numFileFound; ++i) {
    char name[11];
    entryName(romfat[i], name);
    if (model[i].name != name || romfat[i].fileSize != model[i].size ||
        romfat[i].fileOffset != model[i].offset)
      fail("entry differs from the model");
    if (std::memcmp(walked[i].fileName, romfat[i].fileName, 10) != 0 ||
        walked[i].extInfoSize != romfat[i].extInfoSize ||
        walked[i].fileSize != romfat[i].fileSize || walked[i].fileOffset != romfat[i].fileOffset)
      fail("walk differs from the reader");
  }
  if (numFileFound > 0) generateFiles();
  for (const ModelEntry& e : model) {
    if (e.name == "-") continue;
    expected += "Found '" + shown(e.name) + "' at offset:" + std::to_string(e.offset) +
                ", size:" + std::to_string(e.size) + "\n";
  }

  std::fclose(psromfile);
  psromfile = nullptr;
  conOut = stdout;
  std::fclose(out);
  const std::string printed(text, textSize);
  std::free(text);
  if (printed != expected) fail("list text differs from the model");
  if (!folderIsEmpty()) fail("listing created a file");
  if (fchdir(homeFolder) != 0) fail("cannot go back");
  return 0;
}
