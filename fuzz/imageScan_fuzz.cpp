// Fuzz target: the one-pass scan and its structure check over any bytes. The facts must not
// depend on how the bytes are cut into pieces, the table must be the one the extractor reads
// (through a memory stream), the record the one the whole-buffer search finds, and the
// check's figures must hold together; the verdict on the facts must not fail.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/image.h"
#include "analysis/imageScan.h"
#include "analysis/knownDumps.h"
#include "romfs/romfs.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "imageScan fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ImageFacts whole = scanImageBytes(data, size, size ? size : 1);
  const size_t piece = size ? 1 + data[size - 1] % 40 : 1;
  const ImageFacts cut = scanImageBytes(data, size, piece);
  const StructureCheck &a = whole.structure, &b = cut.structure;
  if (whole.size != size || cut.size != size) fail("size");
  if (!(whole.hashes == cut.hashes)) fail("hashes differ by pieces");
  if (whole.record != cut.record || whole.recordOffset != cut.recordOffset)
    fail("record differs by pieces");
  if (a.tableFound != b.tableFound || a.tableOffset != b.tableOffset || a.entries != b.entries ||
      a.extent != b.extent || a.percentHeld != b.percentHeld || a.failed != b.failed)
    fail("structure differs by pieces");

  const std::optional<size_t> record = findVersionRecord(data, size);
  if (record.has_value() != whole.record.has_value() || (record && *record != whole.recordOffset))
    fail("record differs from the whole-buffer search");

  std::vector<uint8_t> bytes(data, data + size);
  resetRomfs();
  psromfile = fmemopen(size ? bytes.data() : nullptr, size, "rb");
  if (!psromfile) fail("no stream");
  parseDir();
  std::fclose(psromfile);
  psromfile = nullptr;
  if (a.tableFound != (numFileFound > 0) || (a.tableFound && a.entries != numFileFound))
    fail("table differs from the extractor's");

  if (a.percentHeld < 0 || a.percentHeld > 100) fail("percent out of range");
  if (a.tableFound && (a.percentHeld == 100) != (a.extent <= size)) fail("percent and extent");
  const bool entriesFailed =
      std::find(a.failed.begin(), a.failed.end(), StructurePoint::Entries) != a.failed.end();
  if (a.tableFound && entriesFailed != (a.extent > size)) fail("entries point and extent");
  if (!a.tableFound && a.failed != std::vector<StructurePoint>{StructurePoint::Table} &&
      a.failed != std::vector<StructurePoint>{StructurePoint::Table, StructurePoint::Record})
    fail("no table, yet other points");
  const bool recordFailed =
      std::find(a.failed.begin(), a.failed.end(), StructurePoint::Record) != a.failed.end();
  if (recordFailed != (whole.record && !versionRecordIsPlausible(*whole.record)))
    fail("record point and record");
  for (size_t k = 1; k < a.failed.size(); ++k)
    if (a.failed[k - 1] >= a.failed[k]) fail("points out of order");
  const Verdict verdict = judge(whole, builtinTable());
  if (verdict.status != KnownStatus::Unknown && verdict.matches.empty()) fail("verdict, no row");
  return 0;
}
