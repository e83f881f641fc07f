// Fuzz target: the part recogniser and its readers over any bytes, under each kind of name.
// The facts must match the kind, stay inside the file, and never depend on the EEPROM's
// identifier bytes; the same bytes padded to a DVD ROM chip's size are read as well.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/parts.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "parts fuzz: %s\n", what);
  std::abort();
}

const char* const names[] = {"a.bin",    "a.rom0",   "a.rom1",    "a.rom2",
                             "a.erom",   "a.nvm",    "a.mec",     "M_DVD_ROM.bin",
                             "rom1.bin", "EROM.BIN", "M_NVM.bin", "a.bin.rom1"};

void check(const std::string& name, const uint8_t* data, size_t size) {
  const PartInfo info = readPart(name, data, size);
  if (info.size != size) fail("size");
  if (info.nameKind != kindFromName(name)) fail("name kind");
  if (info.nameDisagrees != (info.nameKind != PartKind::None && info.nameKind != info.kind))
    fail("disagreement");
  if (info.byName != (info.kind == PartKind::Erom)) fail("by name");
  if (info.rom0.has_value() != (info.kind == PartKind::Rom0) ||
      info.rom1.has_value() != (info.kind == PartKind::Rom1) ||
      info.rom2.has_value() != (info.kind == PartKind::Rom2) ||
      info.dvdRom.has_value() != (info.kind == PartKind::DvdRom) ||
      info.nvm.has_value() != (info.kind == PartKind::Nvm) ||
      info.mec.has_value() != (info.kind == PartKind::Mec))
    fail("facts of another kind");
  if (info.nvm && size != NVM_SIZE) fail("EEPROM size");
  if (info.mec && size != MEC_SIZE) fail("MechaCon size");
  if (info.dvdRom && size != DVD_CHIP_SMALL && size != DVD_CHIP_LARGE) fail("chip size");
  if (info.dvdRom && info.dvdRom->eromOffset < info.dvdRom->rom1.size) fail("chip order");
  if (info.rom0) {
    const Rom0Facts& f = *info.rom0;
    if (f.romver.size() != 0 && f.romver.size() != 14) fail("romver");
    if (!f.buildStamp.empty() && f.buildStamp.size() != 15) fail("stamp");
    if (f.buildKnown !=
        (!f.buildStamp.empty() && findBuild(f.buildStamp, f.romver.size() > 5 ? f.romver[5] : 0)))
      fail("build known");
    if (f.osdver.size() > 16 || f.ps1ver.size() > 16) fail("version text");
  }
  if (info.rom1 && (info.rom1->dvdVersion.size() > 16 || info.rom1->dvdver.size() > 32))
    fail("DVD texts");
  if (info.nvm) {
    if (info.nvm->model.empty() || info.nvm->model.size() > 16) fail("model");
    // The identifiers (i.Link ID, console ID, serial, MAC) must leave no trace in the facts.
    std::vector<uint8_t> other(data, data + size);
    for (size_t k = 0x1C0; k < 0x200; ++k) other[k] = static_cast<uint8_t>(~other[k]);
    for (size_t k = 0x198; k < 0x1A0; ++k) other[k] = static_cast<uint8_t>(~other[k]);
    const PartInfo again = readPart(name, other.data(), other.size());
    if (!again.nvm || again.nvm->model != info.nvm->model ||
        again.nvm->generation != info.nvm->generation ||
        again.nvm->regionParams != info.nvm->regionParams ||
        again.nvm->regionLetter != info.nvm->regionLetter)
      fail("identifier bytes changed the facts");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = names[size ? data[0] % (sizeof names / sizeof *names) : 0];
  check(name, data, size);
  if (const std::optional<PartTable> table =
          findPartTable(data, size, size ? data[size - 1] * 16u : 0)) {
    if (table->tableOffset + 16 > size || table->regionStart > table->tableOffset)
      fail("table outside the file");
    if (table->entries.empty() || table->entries[0].name != "RESET") fail("table start");
  }
  // The same bytes at the start of a DVD ROM chip, now and then.
  if (size && (data[size - 1] & 7) == 0) {
    static std::vector<uint8_t> chip(DVD_CHIP_SMALL, 0);
    std::memcpy(chip.data(), data, size);
    check("M_DVD_ROM.bin", chip.data(), chip.size());
    std::memset(chip.data(), 0, size);
  }
  return 0;
}
