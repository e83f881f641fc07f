// The start-up of corvane: the steps of ui/commands.h, each shown as it comes.
#include <QApplication>
#include <QIcon>

#include "qtWindows.h"
#include "shell.h"

// Outside any namespace, as Q_INIT_RESOURCE requires: the picture and the icon live in a
// static library, whose resources are registered by hand.
static void initResources() { Q_INIT_RESOURCE(corvane); }

Session session;

QMainWindow* startCorvane() {
  initResources();
  QApplication::setWindowIcon(QIcon(":/corvane/corvane.ico"));
  session = programSession();
  session.showsKnownStatus = true;  // the line below the panel
  StartView step = startUp(session);
  for (;;) {
    showNotices(nullptr, step.notices);
    switch (step.next) {
      case StartStep::Splash: {
        SplashWindow splash;
        splash.exec();
        step = splash.next;
        break;
      }
      case StartStep::ChooseFolder:
        step = chooseFirstFolder(session, askBiosDir(nullptr, session.settings.biosDir));
        break;
      case StartStep::MainWindow: {
        auto* window = new MainWindow;
        centreOnScreen(window);
        window->show();
        window->showView(openMainWindow(session));
        return window;
      }
      case StartStep::Quit:
        return nullptr;
    }
  }
}
