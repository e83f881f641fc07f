// The windows of the Qt corvane: the main window with the BIOS list, the info panel and the
// menu; the splash shown at start-up; the About window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <string>

#include "ui/biosList.h"
#include "ui/commands.h"

class QAction;
class QLineEdit;
class QListWidget;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  // Fills the list from a scan of biosDir; "Error 4" in a box owned by this window when told.
  void scanBiosDir();

 private:
  void showBiosList(const BiosScan& scan);
  // Identifies the image at `path` into the eight fields: 0, or -1 after an "Error N" box.
  int showBiosInfo(const std::string& path);
  void clearBiosInfo();
  std::string selectedPath() const;

  void onSelectionChanged();
  void onSetBiosDir();
  void onDecompose();
  void onFindDuplicates();
  void onSplashDisable();
  void onRefresh();
  void onSaveLog();
  void onAbout();

  QListWidget* biosList;
  QLineEdit* fields[panelFieldCount];
  QAction* decomposeAction;
  QAction* splashDisableAction;
};

// The site link of the splash: a text that reports clicks.
class SiteLink : public QLabel {
  Q_OBJECT

 public:
  explicit SiteLink(const QString& text, QWidget* parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Closes itself after splashMilliseconds, saving the settings; nothing else closes it.
class SplashWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int splashMilliseconds = 2500;
  SplashWindow();

 public slots:
  void reject() override;  // Escape and close requests are ignored
};

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow();
};
