// Helpers of the core's tests: generated images, the extractor built with the tests, and the
// current folder kept for the length of a case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagegen.h"
#include "platform/platform.h"

namespace coretest {

// An image of `size` bytes, zero but for the given version records.
inline std::vector<uint8_t> imageWith(std::vector<imagegen::VersionRecord> versions,
                                      uint32_t size) {
  imagegen::Image image;
  image.terminator = false;
  image.versions = std::move(versions);
  image.imageSize = size;
  return imagegen::build(image);
}

// A small image that tarvex can take apart: a table of `entries` and a version record.
inline imagegen::Image extractable(std::vector<imagegen::Entry> entries) {
  imagegen::Image image;
  image.entries = std::move(entries);
  image.tableOffset = 0x40;
  image.versions.push_back({0x400, "0120EC20001213", imagegen::MarkerForm::A});
  return image;
}

// A program of this build by its Linux path. Under Wine the Linux root is drive Z:.
inline std::string builtProgram(const char* linuxPath) {
#ifdef _WIN32
  std::string path = std::string("Z:") + linuxPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
#else
  return linuxPath;
#endif
}

inline std::string builtExtractor() { return builtProgram(CORVANE_TARVEX); }

inline std::string join(const std::string& folder, const std::string& name) {
  return folder + platform::pathSeparator + name;
}

// Makes `folder` the current folder until the end of the scope.
struct InFolder {
  std::string before = platform::currentFolder();
  explicit InFolder(const std::string& folder) { platform::setCurrentFolder(folder); }
  ~InFolder() { platform::setCurrentFolder(before); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

// Console and Wine differences are spelled out where they matter; this names the platform.
#ifdef _WIN32
inline constexpr bool onWindows = true;
#else
inline constexpr bool onWindows = false;
#endif

}  // namespace coretest
