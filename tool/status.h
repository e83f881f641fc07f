// The exit statuses every command shares, as --help and the manual page give them.
#pragma once

enum ExitStatus : int {
  statusGood = 0,     // every file looked at and every verdict good
  statusVerdict = 1,  // a verdict failed: altered, unknown, incomplete, not an image
  statusUsage = 2,    // the command line is wrong
  statusTrouble = 3,  // something could not be read or written (a file, a list, the output)
};

// Trouble outweighs a failed verdict: a run that could not look at everything has no verdict.
inline int exitStatus(bool trouble, bool verdictFailed = false) {
  return trouble ? statusTrouble : verdictFailed ? statusVerdict : statusGood;
}
