// The windows of the Qt corvane: the main window with the BIOS list, the info panel and the
// menu; the splash shown at start-up; the About window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <string>

#include "ui/commands.h"

class QAction;
class QLineEdit;
class QListWidget;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  // Shows what a command returned: the list when it changed, the eight fields, the known-status
  // line, the menu's states, then the boxes in order.
  void showView(const WindowView& view);

 private:
  void showBiosList(const std::vector<ListRow>& rows);
  void showBiosInfo(const BiosInfo& fields);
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
  QLabel* knownStatus;  // below the panel: known dump or not, whole or not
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

// Closes itself after splashMilliseconds; nothing else closes it.
class SplashWindow : public QDialog {
  Q_OBJECT

 public:
  SplashWindow();
  StartView next;  // the start-up step after the splash, set when it closes

 public slots:
  void reject() override;  // Escape and close requests are ignored
};

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow();
};
