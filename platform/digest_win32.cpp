// The digests on Windows, from the system: SHA-1 and MD5 through CNG (bcrypt), CRC-32 through
// ntdll's RtlComputeCrc32 (the CRC that zlib computes; Wine implements it too).
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "platform/digest.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace platform::digest {

struct Digest {
  Kind kind;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Digest* openDigest(Kind kind) {
  Digest* digest = new Digest{kind};
  const wchar_t* name = kind == Kind::Sha1 ? BCRYPT_SHA1_ALGORITHM : BCRYPT_MD5_ALGORITHM;
  // A null object buffer lets CNG keep the hash object itself (Windows 7 and later).
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&digest->algorithm, name, nullptr, 0)) ||
      !BCRYPT_SUCCESS(
          BCryptCreateHash(digest->algorithm, &digest->hash, nullptr, 0, nullptr, 0, 0))) {
    closeDigest(digest);
    return nullptr;
  }
  return digest;
}

// Both system calls count in 32-bit units: a huge buffer goes in parts.
constexpr size_t largestPart = 0x40000000u;

void feedDigest(Digest& digest, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ULONG part = static_cast<ULONG>(size > largestPart ? largestPart : size);
    BCryptHashData(digest.hash, const_cast<PUCHAR>(data), part, 0);
    data += part;
    size -= part;
  }
}

void finishDigest(Digest& digest, uint8_t* out) {
  BCryptFinishHash(digest.hash, out, static_cast<ULONG>(outputSize(digest.kind)), 0);
}

void closeDigest(Digest* digest) {
  if (digest == nullptr) return;
  if (digest->hash != nullptr) BCryptDestroyHash(digest->hash);
  if (digest->algorithm != nullptr) BCryptCloseAlgorithmProvider(digest->algorithm, 0);
  delete digest;
}

uint32_t libraryCrc32(uint32_t crc, const uint8_t* data, size_t size) {
  while (size > 0) {
    const INT part = static_cast<INT>(size > largestPart ? largestPart : size);
    crc = RtlComputeCrc32(crc, data, part);
    data += part;
    size -= static_cast<size_t>(part);
  }
  return crc;
}

}  // namespace platform::digest
