// Runs the tarvex program as a user does, in a given folder, and keeps what it printed; the
// texts it prints, for expected outputs. TARVEX_CMD names the program (native or under Wine).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imagegen.h"
#include "testFiles.h"

namespace tarvexrun {

inline const std::string banner =
    "TARVEX v0.1 by the Corvane team (https://corvane.example.org/)\n";
inline const std::string usage =
    "Utility for copying files between TARVEX FS and your native FS\n"
    "usage:\n"
    "To extract file from TARVEX FS: tarvex x <romfilename>\n"
    "To compose TARVEX FS: tarvex c <romfilename>\n"
    "To list file in TARVEX FS: tarvex l <romfilename>\n";
inline const std::string noTable = "Error : Unable to locate TARVEX structure in file\n";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Console output of Windows programs has CRLF line ends.
inline std::string normalised(const std::string& text) {
  std::string out;
  for (size_t k = 0; k < text.size(); ++k)
    if (!(text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) out += text[k];
  return out;
}

// The program under test, as a shell command.
inline std::string program() {
  const char* command = std::getenv("TARVEX_CMD");
  EXPECT_NE(command, nullptr) << "TARVEX_CMD must name the program under test";
  return command ? command : "false";
}

// tarvex.exe run under Wine: the C runtime and Wine's file system give some texts of their own.
inline bool underWine() { return program().find(".exe") != std::string::npos; }

// A run that has not ended after this many seconds is stopped and fails its case (status 124)
// rather than hanging the suite.
inline const std::string timeLimit = "timeout -k 5 30";

// Runs the program in `folder` with `args` (quoted as the shell needs) and the standard output
// and error sent to files; `limits` are shell commands run first, such as a file size limit.
inline Outcome run(const std::filesystem::path& folder, const std::string& args,
                   const std::string& limits = "") {
  testfiles::TempDir capture("capture");
  const std::string command = "cd '" + folder.string() + "' && " + limits + " " + timeLimit + " " +
                              program() + " " + args + " >'" + (capture / "out").string() +
                              "' 2>'" + (capture / "err").string() + "'";
  const int raw = std::system(command.c_str());
  Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = normalised(testfiles::readText(capture / "out"));
  r.err = normalised(testfiles::readText(capture / "err"));
  return r;
}

inline Outcome run(const testfiles::TempDir& folder, const std::string& args) {
  return run(folder.path, args);
}

inline imagegen::Image table(std::vector<imagegen::Entry> entries, uint32_t tableOffset = 0x40) {
  imagegen::Image image;
  image.entries = std::move(entries);
  image.tableOffset = tableOffset;
  return image;
}

inline std::string listLine(const std::string& name, uint32_t offset, uint32_t size) {
  return "Found '" + name + "' at offset:" + std::to_string(offset) +
         ", size:" + std::to_string(size) + "\n";
}

inline std::string copyText(const std::string& name, uint32_t offset, uint32_t size) {
  return "Creating file:" + name + ", offset:" + std::to_string(offset) +
         ", size:" + std::to_string(size) + "...";
}

}  // namespace tarvexrun
