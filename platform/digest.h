// The three hashes one at a time, as each platform's library provides them. Private to
// platform/: hashes.cpp combines them into the hash streams of hashes.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::digest {

enum class Kind { Sha1, Md5 };

// Bytes finishDigest writes: 20 and 16.
constexpr size_t outputSize(Kind kind) { return kind == Kind::Sha1 ? 20 : 16; }

struct Digest;  // one running digest; digest_posix.cpp and digest_win32.cpp define it

Digest* openDigest(Kind kind);  // null when the library cannot give one
void feedDigest(Digest& digest, const uint8_t* data, size_t size);
void finishDigest(Digest& digest, uint8_t* out);  // outputSize(kind) bytes
void closeDigest(Digest* digest);                 // null is fine

// The CRC-32 that zlib computes, carried on over `data` (it starts at 0): by carry-less
// multiplication where the processor can (digest_crc32.cpp), else libraryCrc32.
uint32_t updateCrc32(uint32_t crc, const uint8_t* data, size_t size);
// The same CRC from the platform's library (zlib, or ntdll on Windows).
uint32_t libraryCrc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace platform::digest
