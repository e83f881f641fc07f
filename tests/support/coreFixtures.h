// Fixtures the in-process tests of corvane's core share: a small image tarvex can take apart,
// the extractor of this build (CORVANE_TARVEX), and the current folder kept for a scope.
#pragma once

#include <string>
#include <vector>

#include "imagegen.h"
#include "platform/folders.h"

namespace fixtures {

inline std::string join(const std::string& folder, const std::string& name) {
  return folder + platform::pathSeparator + name;
}

// A small image tarvex can take apart, with a version record so that corvane identifies it.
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

}  // namespace fixtures
