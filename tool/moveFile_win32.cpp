/*
 * Renames a file on Windows with a single system call and, when that fails, turns the error code
 * into readable text.
 */
#include <windows.h>

#include "tool/moveFile.h"

bool renameNoReplace(const std::string& from, const std::string& to, std::string& reason) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
  if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  reason = text;
  // System messages end with a full stop and a line break, which would break up the line that
  // quotes the reason.
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return false;
}
