// The digests on Linux and macOS: SHA-1 and MD5 from OpenSSL's libcrypto (EVP), CRC-32 from zlib.
#include <openssl/evp.h>
#include <zlib.h>

#include <climits>

#include "platform/digest.h"

namespace platform::digest {

struct Digest {
  EVP_MD_CTX* context = nullptr;
};

Digest* openDigest(Kind kind) {
  Digest* digest = new Digest;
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
  EVP_DigestUpdate(digest.context, data, size);
}

void finishDigest(Digest& digest, uint8_t* out) {
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.context, out, &length);
}

void closeDigest(Digest* digest) {
  if (digest == nullptr) return;
  if (digest->context != nullptr) EVP_MD_CTX_free(digest->context);
  delete digest;
}

uint32_t libraryCrc32(uint32_t crc, const uint8_t* data, size_t size) {
  // zlib counts in uInt: a huge buffer goes in parts.
  uLong running = crc;
  while (size > 0) {
    const uInt part = size > UINT_MAX / 2 ? UINT_MAX / 2 : static_cast<uInt>(size);
    running = crc32(running, data, part);
    data += part;
    size -= part;
  }
  return static_cast<uint32_t>(running);
}

}  // namespace platform::digest
