// What the file system holds at a path, the path's last name taken as it is: a link there is
// reported as a link, never as what it leads to. For commands that make a folder of their own
// and must not write through a link put in its place.
#pragma once

#include <string>

namespace platform {

enum class PathKind {
  Nothing,  // no such name
  Folder,   // a real folder
  Link,     // a symbolic link (on Windows any reparse point: links and junctions), whatever it
            // leads to, a broken one included
  File,     // a regular file
  Other,    // a device, pipe or socket, or a name that cannot be looked at
};

PathKind pathKind(const std::string& path);

}  // namespace platform
