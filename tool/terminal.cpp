#include "tool/terminal.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
#include <unistd.h>
bool stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }
#endif
