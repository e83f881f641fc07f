#include "tool/lists.h"

#include <cstdio>

#include "tool/toolTexts.h"
#include "ui/knownWording.h"

bool loadTable(const std::vector<std::string>& lists, bool builtin, KnownTable& table,
               bool& failed) {
  std::vector<ListError> errors;
  table = loadKnownTable(lists, errors, builtin);
  bool unreadable = false;
  for (const ListError& e : errors) {
    const bool warning = isListWarning(e.problem);
    std::fprintf(stderr, warning ? texts::listWarningLine : texts::listFailureLine,
                 listErrorLine(e).c_str());
    if (!warning) failed = true;
    if (isListUnreadable(e.problem)) unreadable = true;
  }
  return !unreadable;
}
