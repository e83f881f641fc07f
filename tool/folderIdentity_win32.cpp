/*
 * Identifies a folder by its volume's serial number and the two halves of its file index, read
 * through a handle closed before returning.
 */
#include <windows.h>

#include "tool/folderIdentity.h"

std::optional<std::string> folderIdentity(const std::string& path) {
  // A folder opens only with backup semantics; nothing is read from it.
  HANDLE folder =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  // The outcome is kept so that the handle is closed on failure too.
  const bool known = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!known) return std::nullopt;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}
