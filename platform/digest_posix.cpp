// The digests on Linux and macOS: SHA-1 and MD5 from OpenSSL's libcrypto (EVP), CRC-32 from zlib.
#include <openssl/evp.h>
#include <zlib.h>

#include <climits>

#include "platform/digest.h"

namespace platform::digest {

struct Digest {
  Kind kind;
  EVP_MD_CTX* context = nullptr;  // SHA-1 and MD5
  uLong crc = 0;                  // CRC-32
};

Digest* openDigest(Kind kind) {
  Digest* digest = new Digest{kind};
  if (kind == Kind::Crc32) {
    digest->crc = crc32(0L, Z_NULL, 0);
    return digest;
  }
  digest->context = EVP_MD_CTX_new();
  if (digest->context == nullptr ||
      EVP_DigestInit_ex(digest->context, kind == Kind::Sha1 ? EVP_sha1() : EVP_md5(), nullptr) !=
          1) {
    closeDigest(digest);
    return nullptr;
  }
  return digest;
}

void feedDigest(Digest& digest, const uint8_t* data, size_t size) {
  if (digest.kind != Kind::Crc32) {
    EVP_DigestUpdate(digest.context, data, size);
    return;
  }
  // zlib counts in uInt: feed a huge buffer in parts.
  while (size > 0) {
    const uInt part = size > UINT_MAX / 2 ? UINT_MAX / 2 : static_cast<uInt>(size);
    digest.crc = crc32(digest.crc, data, part);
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
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.context, out, &length);
}

void closeDigest(Digest* digest) {
  if (digest == nullptr) return;
  if (digest->context != nullptr) EVP_MD_CTX_free(digest->context);
  delete digest;
}

}  // namespace platform::digest
