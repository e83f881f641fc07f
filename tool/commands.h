// The commands of corvane-tool, one function each; each returns the exit status. Rows go to
// standard output, failures to standard error as "corvane-tool: <path>: <reason>".
#pragma once

#include <string>
#include <vector>

struct ToolOptions {
  bool recursive = false;
  bool apply = false;
  std::string format = "table";
  std::vector<std::string> known;  // extra lists
  std::vector<std::string> paths;
};

int scanCommand(const ToolOptions& options);
int verifyCommand(const ToolOptions& options);
int dupesCommand(const ToolOptions& options);
int renameCommand(const ToolOptions& options);
int missingCommand(const ToolOptions& options);
int datCommand(const ToolOptions& options);
