#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/terminal.h"

namespace platform {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool stdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

void setBinaryInput() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace platform
