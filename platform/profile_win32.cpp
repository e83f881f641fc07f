// Profile files on Windows: the system's own profile functions, for files of a profile's size.
#include <windows.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/profileText.h"
#include "platform/win32Paths.h"

namespace platform {

extern const size_t maxProfileValue = 255;

namespace {

// The system's functions read a file whole whatever its size: a larger one is never given
// to them. A missing file is no obstacle (a write creates it).
bool tooLarge(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  const unsigned long long size =
      (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size > maxProfileFileSize;
}

}  // namespace

std::string readProfileString(const std::string& iniPath, const std::string& section,
                              const std::string& key) {
  if (tooLarge(iniPath)) return {};
  char buffer[maxProfileValue + 1] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                           win32::fullPath(iniPath).c_str());
  return buffer;
}

bool writeProfileString(const std::string& iniPath, const std::string& section,
                        const std::string& key, const std::string& value) {
  if (!isSingleLine(section) || !isSingleLine(value)) return false;
  // Windows refuses to write a read-only file; Wine run as root would write it all the same.
  if (isReadOnlyFile(iniPath) || tooLarge(iniPath)) return false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    win32::fullPath(iniPath).c_str()) != 0;
}

}  // namespace platform
