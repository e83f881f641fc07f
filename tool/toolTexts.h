// Every text of corvane-tool that is its own (the words for known-dump facts come from
// ui/knownWording.h, shared with the window): rows, verdict words, reasons and the progress line.
#pragma once

#include <string>
#include <vector>

#include "analysis/knownDumps.h"
#include "collection/renamePlan.h"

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
    "path", "size", "sha1", "md5", "crc32", "romver", "version", "region", "regionName", "machine",
    "machineName", "date", "entries", "complete", "problems", "status", "name", "models", "kind",
    // the dump-set columns (tool/setColumns.cpp)
    "part", "set", "trueRegion", "trueRegionSource", "osdRegion", "language", "build", "chip",
    "dvdVersion", "model", "mecVersion"};
inline const std::vector<std::string> scanTableHead = {"PATH",     "SIZE",   "VERSION", "REGION",
                                                       "MACHINE",  "DATE",   "ENTRIES", "HELD",
                                                       "PROBLEMS", "STATUS", "NAME"};

// The name column of the scan table for an altered image: "record of <names>".
constexpr const char* recordOf = "record of ";
constexpr const char* noValue = "-";

// verify
constexpr const char* verifyOk = "OK %s %s\n";
constexpr const char* verifyAltered = "ALTERED %s (record of %s)\n";
constexpr const char* verifyUnknown = "UNKNOWN %s\n";
constexpr const char* verifyIncomplete = "INCOMPLETE %s %s\n";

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

// report: what -o may not replace, and how an earlier page or document is told (blanks removed).
constexpr const char* reportOverInput = "is one of the files reported on; not written";
constexpr const char* reportOverOther = "exists and is no report of corvane-tool; not written";
constexpr const char* reportMark = "<metaname=\"generator\"content=\"corvane-tool\">";
constexpr const char* reportJsonMark = "\"program\":\"corvane-tool\"";

}  // namespace texts
