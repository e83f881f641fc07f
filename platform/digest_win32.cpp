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
  BCRYPT_ALG_HANDLE algorithm = nullptr;  // SHA-1 and MD5
  BCRYPT_HASH_HANDLE hash = nullptr;
  DWORD crc = 0;  // CRC-32
};

Digest* openDigest(Kind kind) {
  Digest* digest = new Digest{kind};
  if (kind == Kind::Crc32) return digest;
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

void feedDigest(Digest& digest, const uint8_t* data, size_t size) {
  // Both calls count in 32-bit units: feed a huge buffer in parts.
  while (size > 0) {
    const ULONG part = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    if (digest.kind == Kind::Crc32)
      digest.crc = RtlComputeCrc32(digest.crc, data, static_cast<INT>(part));
    else
      BCryptHashData(digest.hash, const_cast<PUCHAR>(data), part, 0);
    data += part;
    size -= part;
  }
}

void finishDigest(Digest& digest, uint8_t* out) {
  if (digest.kind == Kind::Crc32) {
    const uint32_t crc = static_cast<uint32_t>(digest.crc);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(crc >> (8 * k));
    return;
  }
  BCryptFinishHash(digest.hash, out, static_cast<ULONG>(outputSize(digest.kind)), 0);
}

void closeDigest(Digest* digest) {
  if (digest == nullptr) return;
  if (digest->hash != nullptr) BCryptDestroyHash(digest->hash);
  if (digest->algorithm != nullptr) BCryptCloseAlgorithmProvider(digest->algorithm, 0);
  delete digest;
}

}  // namespace platform::digest
