// The running program: its own path, the folder of its settings and log, and the extractor it
// starts. process_posix.cpp and process_win32.cpp implement them.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Full path of the running program's own executable.
std::string programPath();

// The folder that holds the program's settings and log, ending without a separator: the
// executable's folder; on POSIX, when that folder is not writable, the user's configuration
// folder for corvane (created when needed). Empty when the executable's path has no folder.
std::string dataFolder();
// The user's configuration folder for corvane that dataFolder falls back to (created when
// needed): $XDG_CONFIG_HOME/corvane or ~/.config/corvane, on macOS
// ~/Library/Application Support/corvane. Empty on Windows, or when it cannot be made.
std::string userDataFolder();

// Full path of the data file `name` ("set.ini", "bioslist.txt"): beside the program when a
// file of that name is there (read-only or not: it is read, and a write to it fails) or that
// folder is writable; otherwise, on POSIX, in userDataFolder. A packaged POSIX build (installed
// in a system folder) keeps them in userDataFolder alone. Empty when there is no such folder.
std::string dataFilePath(const std::string& name);

// The extractor's file name on this platform: "tarvex.exe" or "tarvex".
extern const char* const extractorName;

// Starts the extractor copy `program` (a file name in `folder`) with `args` and `folder`
// as its working directory, and waits for it without a time limit. Its exit status (a child
// ended by a signal counts as 128 + the signal), or none when it could not be started.
std::optional<int> runAndWait(const std::string& folder, const std::string& program,
                              const std::string& args);

}  // namespace platform
