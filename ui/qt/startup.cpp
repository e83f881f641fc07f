// The start-up sequence of corvane: settings, splash, folder choice, main window.
#include <QApplication>
#include <QIcon>

#include "qtWindows.h"
#include "shell.h"
#include "ui/settings.h"

// Outside any namespace, as Q_INIT_RESOURCE requires: the picture and the icon live in a
// static library, whose resources are registered by hand.
static void initResources() { Q_INIT_RESOURCE(corvane); }

QMainWindow* startCorvane() {
  initResources();
  startUp();
  QApplication::setWindowIcon(QIcon(":/corvane/corvane.ico"));
  if (!splashDisabled) SplashWindow().exec();
  if (biosDir.empty()) {
    if (chooseBiosDir(nullptr, biosDir) == -1) return nullptr;
    saveSettings();
  }
  auto* window = new MainWindow;
  centreOnScreen(window);
  window->show();
  window->scanBiosDir();
  return window;
}
