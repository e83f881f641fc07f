// The commands of corvane-tool, one function each (one file each); each returns the exit status.
// Rows go to standard output, failures to standard error as "corvane-tool: <path>: <reason>".
// Each reads and computes only what it writes.
#pragma once

#include <string>
#include <vector>

#include "tool/writers.h"

struct ToolOptions {
  bool recursive = false;
  bool apply = false;
  bool quiet = false;                // verify: failures only
  bool nul = false;                  // -0: paths end with NUL, in --files-from and in the rows
  std::string formatName = "table";  // as given; read once into `format`
  Format format = Format::Table;
  std::vector<std::string> known;  // extra lists
  std::vector<std::string> paths;
};

int scanCommand(const ToolOptions& options);
int verifyCommand(const ToolOptions& options);
int dupesCommand(const ToolOptions& options);
int renameCommand(const ToolOptions& options);
int missingCommand(const ToolOptions& options);
int datCommand(const ToolOptions& options);
