// The info panel: the eight read-only fields of the main window.
#include <QLineEdit>

#include "qtWindows.h"
#include "shell.h"

void MainWindow::clearBiosInfo() {
  for (QLineEdit* field : fields) field->clear();
}

int MainWindow::showBiosInfo(const std::string& path) {
  clearBiosInfo();
  const Selection selection = selectImage(path);
  if (!selection.identified) {
    showNotice(this, selection.error);
    return -1;
  }
  for (int k = 0; k < panelFieldCount; ++k)
    fields[k]->setText(qText(selection.info.*panelFields[k].text));
  return 0;
}
