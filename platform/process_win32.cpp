// The running program on Windows: its module's path, the data beside it, and CreateProcess.
#include <windows.h>

#include "platform/process.h"
#include "platform/win32Paths.h"

namespace platform {

const char* const extractorName = "tarvex.exe";

std::string programPath() {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

std::string dataFolder() { return win32::folderOf(programPath()); }

std::string userDataFolder() { return {}; }

std::string dataFilePath(const std::string& name) {
  const std::string folder = dataFolder();
  return folder.empty() ? std::string() : folder + "\\" + name;
}

std::optional<int> runAndWait(const std::string& folder, const std::string& program,
                              const std::string& args) {
  STARTUPINFOA startup;
  GetStartupInfoA(&startup);
  // The command line is the program's bare name and its words; the application name is the
  // copy in `folder`, so that Windows does not run a namesake beside corvane.exe instead.
  const std::string application = folder + "\\" + program;
  std::string commandLine = program + " " + args;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process))
    return std::nullopt;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace platform
