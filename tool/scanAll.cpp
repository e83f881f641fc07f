/*
 * Spreads the scans over threads that claim files through a shared counter, while the calling
 * thread waits and prints progress. Each result goes to the slot of its file, so the results keep
 * the input's order.
 */
#include "tool/scanAll.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "tool/terminal.h"

std::vector<ImageScan> scanAll(const std::vector<Candidate>& files) {
  std::vector<ImageScan> scans(files.size());
  // hardware_concurrency may return 0, and the file list may be empty; one worker is started even
  // then.
  const size_t workers =
      std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), files.size()));
  std::atomic<size_t> next{0}, filesDone{0};
  std::atomic<uint64_t> bytesDone{0};
  std::mutex mutex;
  std::condition_variable finished;
  size_t running = workers;

  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (size_t k; (k = next.fetch_add(1)) < files.size();) {
        scans[k] = scanImageFile(files[k].path, MAX_TOOL_IMAGE_SIZE);
        bytesDone += scans[k].facts.size;
        ++filesDone;
      }
      const std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) finished.notify_all();
    });

  const bool progress = stderrIsTerminal();
  bool shown = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A timeout with workers still running returns false, which gives a progress line about every
    // 200 ms.
    while (!finished.wait_for(lock, std::chrono::milliseconds(200), [&] { return running == 0; })) {
      if (!progress) continue;
      std::fprintf(stderr, "\r%zu of %zu files, %llu MiB", filesDone.load(), files.size(),
                   static_cast<unsigned long long>(bytesDone.load() >> 20));
      shown = true;
    }
  }
  for (std::thread& t : threads) t.join();
  if (shown) std::fprintf(stderr, "\r%60s\r", "");
  return scans;
}
