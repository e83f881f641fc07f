// The few operating-system operations the core needs, named in the system's own terms.
// platform_win32.cpp implements them with the Windows API, platform_posix.cpp with POSIX;
// CMake picks one. Paths are 8-bit texts in the platform's own form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The folder separator of this platform: '\\' on Windows, '/' elsewhere.
extern const char pathSeparator;

// Profile (INI) files. A missing file, section or key reads as empty, and so does anything
// that is not a regular file (a pipe is never waited on). Section and key are matched without
// regard to letter case; other sections, keys and comments are kept. A value read is cut to
// maxProfileValue characters. A write fails, changing nothing, on a read-only file.
// Longest profile value that reads back whole: 255 on Windows (the 256-character buffer of the
// system call), the system's path limit less one on POSIX; a value written longer than this
// would come back cut.
extern const size_t maxProfileValue;
std::string readProfileString(const std::string& iniPath, const std::string& section,
                              const std::string& key);
// A section or value holding a line break would write lines that read back as other sections
// or keys: writeProfileString refuses such texts and writes nothing. (Keys are the program's
// own; the log's "\r\n" key is one on purpose.)
inline bool isSingleLine(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos;
}
bool writeProfileString(const std::string& iniPath, const std::string& section,
                        const std::string& key, const std::string& value);

// Names (without folder) of the regular files that match `pattern`, a folder followed by
// "*" and a suffix such as "*.bin", in the platform's discovery order.
std::vector<std::string> findFiles(const std::string& pattern);

// The name of the file at `path` as the file system reports it, without its folder;
// empty when there is no such file.
std::string fileNameOf(const std::string& path);

// Opens a regular file for binary reading; null for anything else (a folder, and on POSIX a
// named pipe or device, which would block or never end), decided on the opened file itself.
std::FILE* openRegularFile(const std::string& path);

bool fileExists(const std::string& path);    // a regular file
bool folderExists(const std::string& path);  // a folder
// Copies `from` to `to`; fails, touching nothing, when `to` exists. Keeps the run permission.
bool copyFileNoOverwrite(const std::string& from, const std::string& to);
bool deleteFile(const std::string& path);
// Creates one folder; fails when anything of that name exists.
bool createFolder(const std::string& path);
// Removes a folder only when it is empty.
bool removeEmptyFolder(const std::string& path);
bool isWritableFolder(const std::string& path);

bool setCurrentFolder(const std::string& path);
std::string currentFolder();  // absolute

// Full path of the running program's own executable.
std::string programPath();

// The folder that holds the program's settings and log, ending without a separator: the
// executable's folder; on POSIX, when that folder is not writable, the user's configuration
// folder for corvane (created when needed). Empty when the executable's path has no folder.
std::string dataFolder();
// The user's configuration folder for corvane that dataFolder falls back to (created when
// needed): $XDG_CONFIG_HOME/corvane or ~/.config/corvane, on macOS
// ~/Library/Application Support/corvane. Empty on Windows, or when it cannot be made.
std::string userDataFolder();

// Full path of the data file `name` ("set.ini", "bioslist.txt"): beside the program when a
// file of that name is there (read-only or not: it is read, and a write to it fails) or that
// folder is writable; otherwise, on POSIX, in userDataFolder. A packaged POSIX build (installed
// in a system folder) keeps them in userDataFolder alone. Empty when there is no such folder.
std::string dataFilePath(const std::string& name);

// True for an existing file that may not be changed: the read-only attribute on Windows; on
// POSIX no write permission bit, or no write access for this user.
bool isReadOnlyFile(const std::string& path);

// An exclusive lock between programs (and threads) for saving the file at `path`, held until
// the FileLock is destroyed: on POSIX the file lock of the file's folder, on Windows a mutex
// named after the file's full path; nothing is made beside the file. lockFile waits for
// another holder; the lock is not held (handle -1) when it cannot be had.
struct FileLock {
  std::intptr_t handle = -1;
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();
};
FileLock lockFile(const std::string& path);

// The extractor's file name on this platform: "tarvex.exe" or "tarvex".
extern const char* const extractorName;

// Starts the extractor copy `program` (a file name in `folder`) with `args` and `folder`
// as its working directory, and waits for it without a time limit. Its exit status (a child
// ended by a signal counts as 128 + the signal), or none when it could not be started.
std::optional<int> runAndWait(const std::string& folder, const std::string& program,
                              const std::string& args);

// Hashes of a whole image: SHA-1 and MD5 from the system's or a well-kept library's digests,
// CRC-32 as zlib computes it. digest_posix.cpp uses OpenSSL's libcrypto and zlib,
// digest_win32.cpp CNG (bcrypt) and ntdll's RtlComputeCrc32; hashes.cpp combines them.
struct ImageHashes {
  std::array<uint8_t, 20> sha1{};
  std::array<uint8_t, 16> md5{};
  uint32_t crc32 = 0;
  bool operator==(const ImageHashes&) const = default;
};

// The running state of the three hashes over one stream of bytes. One state per stream; states
// share nothing, so many streams may be hashed on many threads at once.
struct HashState;
struct HashStateDeleter {
  void operator()(HashState* state) const;
};
using HashStream = std::unique_ptr<HashState, HashStateDeleter>;

// A fresh state; null only when the system's hash service cannot be had. With `besideMd5`,
// MD5 (the slowest of the three) runs on a thread of the state's own beside the other two, so
// one image costs about its slowest hash; a caller that already hashes one stream per core
// gains nothing from it.
HashStream startHashes(bool besideMd5 = false);
// Feeds the next `size` bytes (any size, zero included) to the stream's hashes.
void addHashes(HashState& state, const uint8_t* data, size_t size);
// The hashes of everything fed; the state is then spent (start a new one for the next stream).
ImageHashes finishHashes(HashState& state);
// The hashes a stream computes: a caller that needs fewer than all three pays for those only
// (those left out stay zero in the result).
struct HashSet {
  bool sha1 = true, md5 = true, crc32 = true;
};
HashStream startHashes(HashSet which, bool besideMd5 = false);
// All three hashes of one buffer (MD5 beside the others); none when the service cannot be had.
std::optional<ImageHashes> hashBytes(const uint8_t* data, size_t size);

// XML documents through the platform's well-kept reader (expat on Linux and macOS, XmlLite on
// Windows), as facts only: the elements' start tags in document order, with their attributes
// (names as written, values with references resolved, UTF-8) and lines. Text is not kept.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  int line = 0;   // 1-based, where the start tag begins
  int depth = 0;  // 0 for the root element
};
struct XmlReading {
  bool ok = false;
  std::vector<XmlElement> elements;  // also those read before an error
  int errorLine = 0;                 // when not ok
  std::string error;                 // the reader's own description of what stopped it
};
// External entities and DTDs are never fetched.
XmlReading readXmlElements(const std::string& text);

// Writes the bytes of `from`, an open regular file, from `offset` on, at most `size` of them,
// as the file `path`. A file already there is replaced by a new one, never written into, so
// that its other names (hard links) keep their bytes. Refused: a symbolic link (never
// followed), a pipe or device, or the file `from` itself under another name (EEXIST); a folder
// (EISDIR); a file the user may not write (EACCES). `copied` tells how many bytes were written:
// fewer than `size` when `from` ends first. Returns 0, or the errno code of what failed; then
// `path` is left as it was (a file this call created is removed again).
int replaceFileWithCopy(const std::string& path, std::FILE* from, uint64_t offset, uint64_t size,
                        uint64_t& copied);

// Renames `from` to `to` within its folder without ever replacing a file under `to`: where the
// platform has it the check and the rename are one call, so nothing can appear under the new
// name in between. False with the system's text in `reason` when it was not renamed.
bool renameNoReplace(const std::string& from, const std::string& to, std::string& reason);

// What makes a folder the same folder however it is reached (through links, or named twice):
// the volume and file number the system keeps for it; none when it cannot be had. Canonical
// paths do not serve: Wine, for one, reports a folder reached through a link under its path.
std::optional<std::string> folderIdentity(const std::string& path);

}  // namespace platform
