// Streaming the members of a zip of four deflated 4 MiB dump-like images through the zip reader
// (local headers checked, CRC-32 and sizes checked, every limit counted) against zlib's own
// inflate of the same compressed members straight from memory, the floor (target at most 1.2x),
// and against zlib inflating them with the same CRC-32 check (each member as a gzip stream).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "analysis/zipArchive.h"
#include "imagegen.h"
#include "ratioReporter.h"
#include "zipgen.h"

namespace {

std::vector<uint8_t> zipBytes;
std::vector<zipgen::Packed> packed;         // the same members' compressed bytes
std::vector<std::vector<uint8_t>> gzipped;  // and each as a gzip stream, which zlib checks

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

std::vector<uint8_t> gzipOf(const zipgen::Packed& p) {
  std::vector<uint8_t> out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
  out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  put32(out, p.crc);
  put32(out, static_cast<uint32_t>(p.size));
  return out;
}

// Inflates `bytes` (raw deflate, or gzip with its CRC-32 checked) in pieces like the reader's.
bool inflateAll(const std::vector<uint8_t>& bytes, int windowBits, uint64_t size,
                std::vector<uint8_t>& piece) {
  z_stream zs{};
  inflateInit2(&zs, windowBits);
  zs.next_in = const_cast<uint8_t*>(bytes.data());
  zs.avail_in = static_cast<uInt>(bytes.size());
  int ret = Z_OK;
  while (ret == Z_OK) {
    zs.next_out = piece.data();
    zs.avail_out = static_cast<uInt>(piece.size());
    ret = inflate(&zs, Z_NO_FLUSH);
    benchmark::DoNotOptimize(piece.data());
  }
  inflateEnd(&zs);
  return ret == Z_STREAM_END && zs.total_out == size;
}

void BM_ZlibInflate(benchmark::State& state) {
  std::vector<uint8_t> piece(ZIP_PIECE_SIZE);
  for (auto _ : state)
    for (const zipgen::Packed& p : packed)
      if (!inflateAll(p.bytes, -MAX_WBITS, p.size, piece)) state.SkipWithError("inflate failed");
}

void BM_ZlibInflateChecked(benchmark::State& state) {
  std::vector<uint8_t> piece(ZIP_PIECE_SIZE);
  for (auto _ : state)
    for (size_t k = 0; k < packed.size(); ++k)
      if (!inflateAll(gzipped[k], 16 + MAX_WBITS, packed[k].size, piece))
        state.SkipWithError("inflate failed");
}

void BM_ZipReader(benchmark::State& state) {
  for (auto _ : state) {
    ZipArchive zip = readZipArchive(zipMemorySource(zipBytes.data(), zipBytes.size()));
    for (size_t k = 0; k < zip.members.size(); ++k) {
      const ZipStatus status = streamZipMember(zip, k, [](const uint8_t* data, size_t) {
        benchmark::DoNotOptimize(data);
        return true;
      });
      if (status != ZipStatus::Ok) state.SkipWithError("member not read");
    }
  }
}

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZlibInflateChecked)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZipReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  zipgen::Archive archive;
  const char* const versions[] = {"0120EC20001213", "0160JC20011004", "0200AD20040614",
                                  "0250ED20100301"};
  uint32_t seed = 11;
  for (const char* version : versions) {
    zipgen::Member m;
    m.name = std::string("scph-") + version + ".bin";
    m.data = imagegen::build(imagegen::realistic(version, {0x30000, 0x8001, 0x100000, 0x48000},
                                                 4u << 20, imagegen::MarkerForm::A, seed++));
    m.packed = zipgen::deflate(m.data);
    packed.push_back(*m.packed);
    gzipped.push_back(gzipOf(*m.packed));
    archive.members.push_back(std::move(m));
  }
  zipBytes = zipgen::build(archive);
  uint64_t compressed = 0;
  for (const zipgen::Packed& p : packed) compressed += p.bytes.size();
  std::printf("zip of %zu members of 4 MiB, %.2f MiB deflated\n", packed.size(),
              compressed / 1048576.0);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double floor = reporter.find("BM_ZlibInflate");
  const double checked = reporter.find("BM_ZlibInflateChecked");
  const double ours = reporter.find("BM_ZipReader");
  if (floor > 0 && checked > 0 && ours > 0) {
    std::printf("\nzip reader: %.2fx zlib's own inflate of the same members (target <= 1.20)\n",
                ours / floor);
    std::printf("zip reader: %.2fx zlib's inflate checking the same CRC-32 (gzip streams)\n",
                ours / checked);
    std::printf("the CRC-32 check alone, in zlib: %.2fx the floor\n", checked / floor);
  }
  return 0;
}
