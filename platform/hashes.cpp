// The hash streams: the three digests of digest.h fed with the same bytes, MD5 optionally on a
// thread of its own that takes each piece while the caller's thread does the other two.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/digest.h"
#include "platform/platform.h"

namespace platform {

using digest::Digest;
using digest::Kind;

struct HashState {
  Digest* sha1 = nullptr;
  Digest* md5 = nullptr;
  Digest* crc32 = nullptr;
  // The MD5 thread: it feeds `piece` to md5 while `busy`, then clears `busy`.
  std::thread worker;
  std::mutex lock;
  std::condition_variable wake;
  const uint8_t* piece = nullptr;
  size_t pieceSize = 0;
  bool busy = false, stop = false;
};

namespace {

void runMd5(HashState& state) {
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.wake.wait(hold, [&] { return state.busy || state.stop; });
    if (!state.busy) return;
    hold.unlock();
    digest::feedDigest(*state.md5, state.piece, state.pieceSize);
    hold.lock();
    state.busy = false;
    state.wake.notify_all();
  }
}

void stopWorker(HashState& state) {
  if (!state.worker.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.stop = true;
  }
  state.wake.notify_all();
  state.worker.join();
}

}  // namespace

void HashStateDeleter::operator()(HashState* state) const {
  if (state == nullptr) return;
  stopWorker(*state);
  digest::closeDigest(state->sha1);
  digest::closeDigest(state->md5);
  digest::closeDigest(state->crc32);
  delete state;
}

HashStream startHashes(bool besideMd5) {
  HashStream state(new HashState);
  state->sha1 = digest::openDigest(Kind::Sha1);
  state->md5 = digest::openDigest(Kind::Md5);
  state->crc32 = digest::openDigest(Kind::Crc32);
  if (!state->sha1 || !state->md5 || !state->crc32) return nullptr;
  if (besideMd5) state->worker = std::thread(runMd5, std::ref(*state));
  return state;
}

void addHashes(HashState& state, const uint8_t* data, size_t size) {
  if (size == 0) return;
  if (!state.worker.joinable()) {
    digest::feedDigest(*state.md5, data, size);
  } else {
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.piece = data;
      state.pieceSize = size;
      state.busy = true;
    }
    state.wake.notify_all();
  }
  digest::feedDigest(*state.sha1, data, size);
  digest::feedDigest(*state.crc32, data, size);
  if (state.worker.joinable()) {
    // The caller may reuse the piece once this returns: wait for MD5 to be done with it.
    std::unique_lock<std::mutex> hold(state.lock);
    state.wake.wait(hold, [&] { return !state.busy; });
  }
}

ImageHashes finishHashes(HashState& state) {
  stopWorker(state);
  ImageHashes hashes;
  digest::finishDigest(*state.sha1, hashes.sha1.data());
  digest::finishDigest(*state.md5, hashes.md5.data());
  uint8_t crc[4];
  digest::finishDigest(*state.crc32, crc);
  hashes.crc32 = static_cast<uint32_t>(crc[0]) | static_cast<uint32_t>(crc[1]) << 8 |
                 static_cast<uint32_t>(crc[2]) << 16 | static_cast<uint32_t>(crc[3]) << 24;
  return hashes;
}

std::optional<ImageHashes> hashBytes(const uint8_t* data, size_t size) {
  const HashStream state = startHashes(true);
  if (!state) return std::nullopt;
  addHashes(*state, data, size);
  return finishHashes(*state);
}

}  // namespace platform
