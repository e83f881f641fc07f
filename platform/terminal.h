// The console the program runs in (terminal_posix.cpp, terminal_win32.cpp).
#pragma once

namespace platform {

// Whether standard error is a terminal (a person watching), not a file or a pipe.
bool stderrIsTerminal();
// Whether standard output is a terminal.
bool stdoutIsTerminal();
// Standard input read as bytes, untouched by line-end translation.
void setBinaryInput();

}  // namespace platform
