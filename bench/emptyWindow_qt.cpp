// The floor of the Qt start-up: an empty main window with corvane's title, centred and shown
// the way corvane shows its own, in a program that links the same Qt libraries.
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Corvane");
  window.resize(640, 400);
  window.move(window.screen()->availableGeometry().center() - window.rect().center());
  window.show();
  return app.exec();
}
