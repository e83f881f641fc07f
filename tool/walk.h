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

struct Walk {
  std::vector<Candidate> files;  // sorted by path, each file once
  std::vector<PathError> errors;
};

Walk findCandidates(const std::vector<std::string>& paths, bool recursive);
