// Every text of corvane-tool that is its own (the words for known-dump facts come from
// ui/knownWording.h, shared with the window): rows, verdict words, reasons and the progress line.
#pragma once

#include <string>
#include <vector>

#include "analysis/knownDumps.h"
#include "collection/renamePlan.h"
#include "collection/scan.h"

namespace texts {

// A usage error, with CLI11's own description.
constexpr const char* usageErrorLine =
    "corvane-tool: %s\nTry 'corvane-tool --help' for more information.\n";

// "corvane-tool: <path>: <reason>" on standard error.
constexpr const char* failureLine = "corvane-tool: %s: %s\n";
constexpr const char* listFailureLine = "corvane-tool: %s\n";
// Standard output could not be written: "corvane-tool: standard output: <reason>".
constexpr const char* outputFailureLine = "corvane-tool: standard output: %s\n";
// "\r<done> of <all> files, <MiB> MiB" over and over on a terminal, then blanked.
constexpr const char* progressLine = "\r%zu of %zu files, %llu MiB";
constexpr const char* progressBlank = "\r%60s\r";

inline const char* statusText(KnownStatus status) {
  switch (status) {
    case KnownStatus::Known:
      return "known";
    case KnownStatus::Altered:
      return "altered";
    default:
      return "unknown";
  }
}

// scan: the JSON keys and CSV columns, and the table's head.
inline const std::vector<std::string> scanColumns = {
    "path",     "size",       "sha1",    "md5",         "crc32", "romver",  "version",
    "region",   "regionName", "machine", "machineName", "date",  "entries", "complete",
    "problems", "status",     "name",    "models",      "kind"};
inline const std::vector<std::string> scanTableHead = {"PATH",     "SIZE",   "VERSION", "REGION",
                                                       "MACHINE",  "DATE",   "ENTRIES", "HELD",
                                                       "PROBLEMS", "STATUS", "NAME"};

// The name column of the scan table for an altered image: "record of <names>".
constexpr const char* recordOf = "record of ";
constexpr const char* noValue = "-";

// verify: one line per path; with -0 each line ends with NUL instead of a line feed.
constexpr const char* verifyOk = "OK %s %s";
constexpr const char* verifyAltered = "ALTERED %s (record of %s)";
constexpr const char* verifyUnknown = "UNKNOWN %s";
constexpr const char* verifyIncomplete = "INCOMPLETE %s %s";
constexpr const char* verifyNotImage = "NOT-AN-IMAGE %s: %s";
constexpr const char* verifyUnreadable = "UNREADABLE %s: %s";
constexpr const char* noImageFound = "corvane-tool: no image found\n";
constexpr const char* verifySummary =
    "%zu known, %zu altered, %zu unknown, %zu incomplete, %zu not images, %zu unreadable\n";
inline const char* notImageText(NotImageReason reason) {
  switch (reason) {
    case NotImageReason::NoTableOrRecord:
      return "no directory table or version record";
    case NotImageReason::Empty:
      return "empty";
    case NotImageReason::TooLarge:
      return "too large";
    case NotImageReason::NotRegularFile:
      break;
  }
  return "not a regular file";
}

// Every command ends with one of these statuses; --help and the manual page give them.
constexpr const char* exitStatusFooter =
    "Exit status:\n"
    "  0  all went well: every file looked at, every verdict good\n"
    "  1  a verdict failed: an image altered, unknown or incomplete, a path no image, no image\n"
    "     found, a rename refused\n"
    "  2  the command line is wrong\n"
    "  3  something could not be read or written: a file, a list, standard output";
constexpr const char* unknownCommandLine =
    "corvane-tool: unknown command \"%s\"\nCommands: scan, verify, dupes, rename, missing, "
    "dat\nTry 'corvane-tool --help' for more information.\n";
constexpr const char* filesFromFailureLine = "corvane-tool: %s: %s\n";

// rename: "<old> -> <new>", or why not.
constexpr const char* renamedLine = "%s -> %s\n";
inline std::string refusalText(const RenameStep& step) {
  switch (step.refusal) {
    case RenameRefusal::NotPlainName:
      return "not renamed, \"" + step.name + "\" is not a plain file name";
    case RenameRefusal::TakenInPlan:
      return "not renamed, " + step.to + " is the new name of " + step.takenBy;
    case RenameRefusal::TargetExists:
      return "not renamed, " + step.to + " exists already";
    case RenameRefusal::None:
      break;
  }
  return "";
}
// A rename the system refused: "not renamed, <the system's reason>".
inline std::string renameFailed(const std::string& reason) { return "not renamed, " + reason; }

// missing: "<label> <romver or -> <models or ->"
constexpr const char* missingLine = "%s %s %s\n";

}  // namespace texts
