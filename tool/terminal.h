// Whether standard error is a terminal (a person watching), for the progress line.
#pragma once

bool stderrIsTerminal();
