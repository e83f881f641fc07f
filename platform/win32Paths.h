// Small Windows helpers shared by the platform's own files; private to platform/.
#pragma once

#include <string>

namespace platform::win32 {

// The full path of `path` (the profile functions look for a relative name in the Windows
// folder); `path` itself when it cannot be had.
std::string fullPath(const std::string& path);

// The folder part of `path`, empty for a bare name.
std::string folderOf(const std::string& path);

}  // namespace platform::win32
