// The info panel: the eight read-only fields of the main window.
#include <QLineEdit>

#include "qtWindows.h"
#include "shell.h"

void MainWindow::showBiosInfo(const BiosInfo& shown) {
  for (int k = 0; k < panelFieldCount; ++k) fields[k]->setText(qText(shown.*panelFields[k].text));
}
