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
  std::string formatName = "table";  // as given; read once into `format`
  Format format = Format::Table;
  std::vector<std::string> known;  // extra lists
  std::vector<std::string> paths;
  std::string output;  // report: the file written, "-" for standard output
  std::string time;    // report: the time its header gives; empty: now
  bool parts = false;  // missing: the parts the dump sets lack, not the known dumps
};

int scanCommand(const ToolOptions& options);
int verifyCommand(const ToolOptions& options);
int dupesCommand(const ToolOptions& options);
int renameCommand(const ToolOptions& options);
int missingCommand(const ToolOptions& options);
int datCommand(const ToolOptions& options);
int reportCommand(const ToolOptions& options);
// Dump sets (tool/sets.cpp): the command, verify's check of the sets (false when one fails, its
// "SET" lines written) and the parts the sets lack, for missing --parts.
int setsCommand(const ToolOptions& options);
bool verifySets(const Walk& walk, const CollectionScan& found);
void printMissingParts(const Walk& walk, const CollectionScan& found);
