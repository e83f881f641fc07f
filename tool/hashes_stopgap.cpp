// OpenSSL's libcrypto and zlib behind the hash stream, until the platform layer's is merged.
#include <openssl/evp.h>
#include <zlib.h>

#include "tool/hashes.h"

namespace platform {

struct HashState {
  EVP_MD_CTX* sha1 = EVP_MD_CTX_new();
  EVP_MD_CTX* md5 = EVP_MD_CTX_new();
  uLong crc = crc32(0, nullptr, 0);
};

void HashStateDeleter::operator()(HashState* state) const {
  // Freeing a null context does nothing, so a state whose contexts were not both created can be
  // deleted too.
  EVP_MD_CTX_free(state->sha1);
  EVP_MD_CTX_free(state->md5);
  delete state;
}

HashStream startHashes() {
  HashStream state(new HashState);
  if (!state->sha1 || !state->md5 || EVP_DigestInit_ex(state->sha1, EVP_sha1(), nullptr) != 1 ||
      EVP_DigestInit_ex(state->md5, EVP_md5(), nullptr) != 1)
    return nullptr;
  return state;
}

void addHashes(HashState& state, const uint8_t* data, size_t size) {
  EVP_DigestUpdate(state.sha1, data, size);
  EVP_DigestUpdate(state.md5, data, size);
  while (size > 0) {
    // zlib takes its length as a uInt, which can be narrower than size_t, so large input goes in
    // parts: 2.5 GiB becomes 1, 1 and 0.5 GiB.
    const uInt part = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
    state.crc = crc32(state.crc, data, part);
    data += part;
    size -= part;
  }
}

ImageHashes finishHashes(HashState& state) {
  ImageHashes hashes;
  // Finalizing ends both digests, so call this once, after the last addHashes.
  EVP_DigestFinal_ex(state.sha1, hashes.sha1.data(), nullptr);
  EVP_DigestFinal_ex(state.md5, hashes.md5.data(), nullptr);
  hashes.crc32 = static_cast<uint32_t>(state.crc);
  return hashes;
}

}  // namespace platform
