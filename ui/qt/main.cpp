// corvane: the Qt program's entry. It takes no command-line arguments of its own.
#include <QApplication>
#include <QMainWindow>

#include "shell.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program lives as long as its main window, not as long as its last window.
  app.setQuitOnLastWindowClosed(false);
  QMainWindow* window = startCorvane();
  if (window == nullptr) return 0;
  QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
  app.exec();
  return 0;
}
