// The BIOS folder and list of the main window: the folder browser, the list filled from a scan
// of the core, and the "Notice!" boxes.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <algorithm>
#include <numeric>

#include "qtWindows.h"
#include "shell.h"
#include "ui/texts.h"

QString qText(const std::string& text) { return QString::fromLocal8Bit(text); }

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

int chooseBiosDir(QWidget* owner, std::string& path) {
  const QString start = path.empty() ? QDir::homePath() : QFile::decodeName(path.c_str());
  const QString chosen = QFileDialog::getExistingDirectory(owner, qText(texts::chooseFolderText),
                                                           start, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return -1;
  path = withTrailingSeparator(pathBytes(QDir::toNativeSeparators(chosen)));
  return 0;
}

void MainWindow::showBiosList(const BiosScan& scan) {
  biosList->clear();
  // The list shows the names in the Windows list's order; each item carries its full path, so
  // list position and scan order may differ.
  std::vector<size_t> order(std::min(scan.names.size(), scan.paths.size()));
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return listsBefore(scan.names[a], scan.names[b]);
  });
  for (size_t k : order) {
    auto* item = new QListWidgetItem(qText(scan.names[k]), biosList);
    item->setData(Qt::UserRole, QByteArray::fromStdString(scan.paths[k]));
  }
  if (scan.tooMany) showNotice(this, texts::error4);
}

void MainWindow::scanBiosDir() { showBiosList(refreshList()); }

void showNotice(QWidget* owner, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, qText(texts::noticeTitle), qText(text), QMessageBox::Ok,
                  owner);
  box.exec();
}
