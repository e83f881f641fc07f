// Every text tarvex prints, in one place. Failure lines are "%s: %s\n": a prefix, then the
// system's text for an error code or one of the texts below.
#pragma once

namespace tarvextexts {

// The version comes from the build (TARVEX_VERSION), so that it is written down once.
inline constexpr const char* bannerFormat =
    "TARVEX v%s by the Corvane team (https://corvane.example.org/)\n";
inline constexpr const char* usage =
    "Utility for copying files between TARVEX FS and your native FS\n"
    "usage:\n"
    "To extract file from TARVEX FS: tarvex x <romfilename>\n"
    "To compose TARVEX FS: tarvex c <romfilename>\n"
    "To list file in TARVEX FS: tarvex l <romfilename>\n";
inline constexpr const char* notSupported = "Not support yet !\n";
inline constexpr const char* noTable = "Error : Unable to locate TARVEX structure in file\n";

// Offsets are 64-bit (a size near 4 GiB puts the next entry past it); sizes are 32-bit.
inline constexpr const char* listLineFormat = "Found '%s' at offset:%llu, size:%lu\n";
inline constexpr const char* copyFormat = "Creating file:%s, offset:%llu, size:%lu...";
inline constexpr const char* copyDone = "ok!\n";

inline constexpr const char* errorLineFormat = "%s: %s\n";
inline constexpr const char* openFailedPrefix = "open ps2 rom file failed";
inline constexpr const char* failedPrefix = "Failed:";
inline constexpr const char* cutShort = "cut short by the end of the image";
// Why an entry was not written, where the reason is tarvex's own rather than the system's.
inline constexpr const char* notPlainName = "not a plain file name";
inline constexpr const char* linkInTheWay = "a link is in the way";
inline constexpr const char* otherCaseWritten =
    "a file of this name but other letter case was written";
// Why a path is no image: a folder, a pipe, a device, or a file of a pseudo file system.
inline constexpr const char* notRegularFile = "not a regular file";

}  // namespace tarvextexts
