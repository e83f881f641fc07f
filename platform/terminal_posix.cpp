#include <unistd.h>

#include <cstdio>

#include "platform/terminal.h"

namespace platform {

bool stderrIsTerminal() { return ::isatty(::fileno(stderr)) != 0; }

bool stdoutIsTerminal() { return ::isatty(::fileno(stdout)) != 0; }

void setBinaryInput() {}

}  // namespace platform
