// The Decompose command: runs the extractor on a copy of an image inside a folder named after
// the image, then removes the copies it made, leaving the extracted files.
#pragma once

#include <string>

enum class DecomposeOutcome {
  Done,               // the extractor ran in the folder
  ExtractorNotFound,  // no extractor found, or it could not be started
  CannotUseFolder,    // the folder cannot be created or used, or holds foreign files
  NameTaken,          // a link, a file or anything but a real folder has its name: untouched
  ImageMissing,       // the image is gone since the scan; nothing was done
  Incomplete,         // the extractor ran but ended with a failure: files may be missing
};

struct DecomposeResult {
  DecomposeOutcome outcome = DecomposeOutcome::Done;
  std::string folder;          // the folder's name, in the current folder
  std::string folderPath;      // its full path; empty when nothing was tried
  bool folderRemoved = false;  // Incomplete: the folder was made by this run and stayed empty
};

// Takes the image at `imagePath` apart into a folder of the current folder named after it.
// The current folder is the same afterwards as before.
DecomposeResult decomposeBios(const std::string& imagePath);
