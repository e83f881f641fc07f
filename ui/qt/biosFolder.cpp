// The BIOS folder and list of the main window: the folder browser, the list filled from a scan
// of the core, and the "Notice!" boxes.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>

#include "qtWindows.h"
#include "shell.h"
#include "ui/texts.h"

// Decoding may replace bytes that are not valid in the local encoding, so the result is for
// display. Paths that must be opened again are kept as bytes.
QString qText(const std::string& text) { return QString::fromLocal8Bit(text); }

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// `path` is both the folder the browser starts in and the result. An empty one starts in the home
// directory.
int chooseBiosDir(QWidget* owner, std::string& path) {
  const QString start = path.empty() ? QDir::homePath() : QFile::decodeName(path.c_str());
  const QString chosen = QFileDialog::getExistingDirectory(owner, qText(texts::chooseFolderText),
                                                           start, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return -1;
  path = withTrailingSeparator(pathBytes(QDir::toNativeSeparators(chosen)));
  return 0;
}

std::optional<std::string> askBiosDir(QWidget* owner, const std::string& start) {
  // Works on a copy, because chooseBiosDir writes to its argument.
  std::string chosen = start;
  if (chooseBiosDir(owner, chosen) == -1) return std::nullopt;
  return chosen;
}

void MainWindow::showBiosList(const std::vector<ListRow>& rows) {
  biosList->clear();
  for (const ListRow& row : rows) {
    auto* item = new QListWidgetItem(qText(row.name), biosList);
    // The path travels with the item as raw bytes, and MainWindow::selectedPath reads it back
    // unchanged, whatever the shown name looks like.
    item->setData(Qt::UserRole, QByteArray::fromStdString(row.path));
  }
}

void showNotice(QWidget* owner, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, qText(texts::noticeTitle), qText(text), QMessageBox::Ok,
                  owner);
  box.exec();
}

void showNotices(QWidget* owner, const std::vector<Notice>& notices) {
  // Each box blocks until dismissed, so the next one opens only after it. A notice not owned by
  // the window gets no parent.
  for (const Notice& notice : notices)
    showNotice(notice.ownedByWindow ? owner : nullptr, notice.text);
}
