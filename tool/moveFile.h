// Renaming a file within its folder without ever replacing another: the check and the rename
// are one system call, so nothing can appear under the new name in between.
#pragma once

#include <string>

// False with the system's text in `reason` when it was not renamed (the new name taken included).
bool renameNoReplace(const std::string& from, const std::string& to, std::string& reason);
