// corvane: the Qt program's entry. It takes no command-line arguments of its own.
#include <QApplication>
#include <QMainWindow>

#include "shell.h"

#if defined(CORVANE_FONTCONFIG)
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char** argv) {
#if defined(CORVANE_FONTCONFIG)
  // Reading the font configuration costs as much as the rest of building the main window and
  // would happen at its first text; it runs while the application connects to the display.
  std::thread fonts([] { FcInit(); });
  QApplication app(argc, argv);
  fonts.join();
#else
  QApplication app(argc, argv);
#endif
  // The program lives as long as its main window, not as long as its last window.
  app.setQuitOnLastWindowClosed(false);
  QMainWindow* window = startCorvane();
  if (window == nullptr) return 0;
  QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
  app.exec();
  return 0;
}
