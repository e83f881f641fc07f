/*
 * Passes the question on to the platform layer, keeping nothing itself.
 */
#include "tool/terminal.h"

#include "platform/terminal.h"

bool stderrIsTerminal() { return platform::stderrIsTerminal(); }
