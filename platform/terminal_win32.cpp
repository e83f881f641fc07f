#include <io.h>

#include <cstdio>

#include "platform/terminal.h"

namespace platform {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool stdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

}  // namespace platform
