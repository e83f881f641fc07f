// Fuzz target: the zip reader over any bytes, each member streamed. Whatever the bytes declare,
// no piece is larger than promised, no member gives more than it declares or than the limits,
// the archive's total stays within its limit, a member read whole matches its CRC-32 and size,
// and both forms of the cheap zip test agree.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "analysis/zipArchive.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zipArchive fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ZipSource source = zipMemorySource(data, size);
  if (isZip(data, size) != isZip(source)) fail("the two zip tests differ");
  ZipLimits limits;
  limits.maxMemberSize = 4 << 20;  // small enough for many runs a second
  limits.maxTotalOutput = 16 << 20;
  limits.ratioGrace = 256 << 10;
  ZipArchive zip = readZipArchive(source, limits);
  if (zip.outcome != ZipOutcome::Read && !zip.members.empty()) fail("members of an unread zip");
  if (zip.outcome == ZipOutcome::Read && !isZip(data, size)) fail("read, yet no zip");
  for (size_t k = 0; k < zip.members.size() && k < 64; ++k) {
    const ZipMember& m = zip.members[k];
    if (m.status == ZipStatus::Ok && m.size > limits.maxMemberSize) fail("too large, yet ok");
    uint64_t given = 0;
    uLong crc = crc32(0, nullptr, 0);
    const uint64_t before = zip.produced;
    const ZipStatus status = streamZipMember(zip, k, [&](const uint8_t* piece, size_t n) {
      if (n == 0 || n > ZIP_PIECE_SIZE) fail("piece size");
      given += n;
      crc = crc32(crc, piece, static_cast<uInt>(n));
      return true;
    });
    if (given > m.size || given > limits.maxMemberSize) fail("more than declared or allowed");
    if (zip.produced != before + given) fail("total does not count what was given");
    if (zip.produced > limits.maxTotalOutput) fail("total past its limit");
    if (m.status != ZipStatus::Ok && (status != m.status || given != 0))
      fail("a skipped member was read");
    if (status == ZipStatus::Ok && (given != m.size || crc != m.crc32)) fail("ok, yet not whole");
  }
  return 0;
}
