// The hash streams: the digests of digest.h asked for, fed with the same bytes, MD5 optionally on a
// thread of its own. That thread works on copies of the pieces, two at most in line, so the
// caller goes on (reads the next piece, hashes it with the other two) and MD5, the slowest,
// never waits for it.
#include "platform/hashes.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/digest.h"

namespace platform {

using digest::Digest;
using digest::Kind;

namespace {

struct Slot {
  std::vector<uint8_t> copy;
  const uint8_t* data = nullptr;  // the copy, or the caller's own bytes for a large piece
  size_t size = 0;
};

// Pieces up to this size are copied for the MD5 thread; a larger one is waited for instead.
constexpr size_t largestCopy = 1 << 20;

}  // namespace

struct HashState {
  Digest* sha1 = nullptr;
  Digest* md5 = nullptr;
  uint32_t crc32 = 0;
  bool crc = true;  // whether CRC-32 is computed; a digest not asked for is null
  // The MD5 thread takes the slots in turn from `first` while `waiting` is not zero.
  std::thread worker;
  std::mutex lock;
  std::condition_variable wake;
  Slot slots[2];
  int first = 0, waiting = 0;
  bool stop = false;
};

namespace {

void runMd5(HashState& state) {
  std::unique_lock<std::mutex> hold(state.lock);
  for (;;) {
    state.wake.wait(hold, [&] { return state.waiting > 0 || state.stop; });
    if (state.waiting == 0) return;
    const Slot& slot = state.slots[state.first];
    hold.unlock();
    digest::feedDigest(*state.md5, slot.data, slot.size);
    hold.lock();
    state.first = 1 - state.first;
    --state.waiting;
    state.wake.notify_all();
  }
}

// Waits until at most `most` pieces are still in line for MD5.
void waitForMd5(HashState& state, int most) {
  std::unique_lock<std::mutex> hold(state.lock);
  state.wake.wait(hold, [&] { return state.waiting <= most; });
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

void giveToMd5(HashState& state, const uint8_t* data, size_t size) {
  const bool copied = size <= largestCopy;
  waitForMd5(state, copied ? 1 : 0);
  // Only this thread adds pieces, so the free slot stays free while it is filled.
  Slot& slot = state.slots[(state.first + state.waiting) % 2];
  if (copied) slot.copy.assign(data, data + size);
  slot.data = copied ? slot.copy.data() : data;
  slot.size = size;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    ++state.waiting;
  }
  state.wake.notify_all();
}

}  // namespace

void HashStateDeleter::operator()(HashState* state) const {
  if (state == nullptr) return;
  stopWorker(*state);
  digest::closeDigest(state->sha1);
  digest::closeDigest(state->md5);
  delete state;
}

HashStream startHashes(HashSet which, bool besideMd5) {
  HashStream state(new HashState);
  state->crc = which.crc32;
  if (which.sha1 && !(state->sha1 = digest::openDigest(Kind::Sha1))) return nullptr;
  if (which.md5 && !(state->md5 = digest::openDigest(Kind::Md5))) return nullptr;
  if (besideMd5 && state->md5) state->worker = std::thread(runMd5, std::ref(*state));
  return state;
}

HashStream startHashes(bool besideMd5) { return startHashes(HashSet{}, besideMd5); }

void addHashes(HashState& state, const uint8_t* data, size_t size) {
  if (size == 0) return;
  const bool beside = state.worker.joinable();
  if (beside)
    giveToMd5(state, data, size);
  else if (state.md5)
    digest::feedDigest(*state.md5, data, size);
  if (state.sha1) digest::feedDigest(*state.sha1, data, size);
  if (state.crc) state.crc32 = digest::updateCrc32(state.crc32, data, size);
  // The caller may reuse its bytes once this returns: a piece not copied must be done.
  if (beside && size > largestCopy) waitForMd5(state, 0);
}

ImageHashes finishHashes(HashState& state) {
  stopWorker(state);  // the thread empties the line before it ends
  ImageHashes hashes;
  if (state.sha1) digest::finishDigest(*state.sha1, hashes.sha1.data());
  if (state.md5) digest::finishDigest(*state.md5, hashes.md5.data());
  hashes.crc32 = state.crc32;
  return hashes;
}

std::optional<ImageHashes> hashBytes(const uint8_t* data, size_t size) {
  const HashStream state = startHashes(true);
  if (!state) return std::nullopt;
  addHashes(*state, data, size);
  return finishHashes(*state);
}

}  // namespace platform
