// Finding the files that may be images under the paths a user names: regular files of at most
// MAX_TOOL_IMAGE_SIZE, folders walked (their subfolders too when asked), links to files followed,
// links to folders walked once, anything else (devices, pipes, sockets) never opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Largest file the tool reads; larger files are never opened.
constexpr uint64_t MAX_TOOL_IMAGE_SIZE = 32 * 1024 * 1024;

struct Candidate {
  std::string path;  // as found: a named path, or a folder's path joined with an entry's name
  uint64_t size = 0;
};

// A path that could not be looked at, and why (the system's text).
struct PathError {
  std::string path, reason;
};

// The order of rows: by path, folder by folder (on Windows either separator parts them).
bool pathOrder(const std::string& a, const std::string& b);

struct Walk {
  std::vector<Candidate> files;  // in pathOrder, each file once
  std::vector<PathError> errors;
};

Walk findCandidates(const std::vector<std::string>& paths, bool recursive);
