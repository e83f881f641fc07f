// Runs the tarvex program as a user does, in a given folder, and keeps what it printed; the
// texts it prints, for expected outputs. TARVEX_CMD names the program (native or under Wine).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imagegen.h"
#include "programRun.h"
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

using programrun::Outcome;
using programrun::timeLimit;

// The program under test, as a shell command.
inline std::string program() { return programrun::programFrom("TARVEX_CMD"); }

// tarvex.exe run under Wine: the C runtime and Wine's file system give some texts of their own.
inline bool underWine() { return program().find(".exe") != std::string::npos; }

// Runs the program in `folder` with `args` (quoted as the shell needs); `limits` are shell
// commands run first, such as a file size limit.
inline Outcome run(const std::filesystem::path& folder, const std::string& args,
                   const std::string& limits = "") {
  return programrun::run(program(), folder, args, limits);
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

inline std::string listLine(const std::string& name, uint64_t offset, uint32_t size) {
  return "Found '" + name + "' at offset:" + std::to_string(offset) +
         ", size:" + std::to_string(size) + "\n";
}

inline std::string copyText(const std::string& name, uint64_t offset, uint32_t size) {
  return "Creating file:" + name + ", offset:" + std::to_string(offset) +
         ", size:" + std::to_string(size) + "...";
}

}  // namespace tarvexrun
