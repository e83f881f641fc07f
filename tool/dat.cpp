// dat: the known PS2 dumps as a Logiqx XML DAT, for ROM managers.
#include <algorithm>
#include <cstdio>

#include "analysis/datWriter.h"
#include "corvane_version.h"
#include "tool/commands.h"
#include "ui/knownWording.h"

int datCommand(const ToolOptions& options) {
  bool failed = false;
  KnownTable table;
  if (!loadTable(options.known, options.builtin, table, failed)) return statusTrouble;
  DatHeader header;
  header.version = CORVANE_VERSION;
  header.ps2Only = true;
  header.label = dumpLabel;  // the row's name as every other command shows it
  const std::string text = datText(table, header);
  // A line at a time through the stream's buffer, on past a failed write: the system's reason
  // is told by the program's last flush, which must still hold a line to write. (One write of
  // the whole text fails at once and leaves that flush nothing.)
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    std::fwrite(text.data() + at, 1, end - at, stdout);
    at = end;
  }
  return exitStatus(failed);
}
