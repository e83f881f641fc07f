// The splash window, which closes itself after a while and lets the user switch it off, and
// the About window. Both show the program's picture.
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "qtWindows.h"
#include "shell.h"
#include "ui/texts.h"

namespace {

// The picture at its own size, in a sunken frame.
QLabel* picture(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("picture");
  // The picture comes from the compiled-in resources, which startCorvane registers before any
  // window is built.
  label->setPixmap(QPixmap(":/corvane/picture.bmp"));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

// The size must be settled first, because the position is worked out from it. On a free area of
// 1920 by 1040 the centre is (959, 519); a 400 by 300 window has its own centre at (199, 149), so
// it moves to (760, 370). Without a screen it is resized but not moved.
void centreOnScreen(QWidget* window) {
  window->adjustSize();
  if (const QScreen* screen = window->screen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

SiteLink::SiteLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(14);
  font.setWeight(QFont::Light);
  font.setUnderline(true);
  setFont(font);
  // Changes a copy of the palette and sets it on this label alone, so other texts keep their
  // colour.
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(blue);
  setCursor(Qt::PointingHandCursor);
}

// Counts as a click only when the left button is released inside the label, so dragging off it
// before letting go cancels. The base class still gets the event in either case.
void SiteLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QLabel::mouseReleaseEvent(event);
}

SplashWindow::SplashWindow() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("splash");
  setWindowTitle(qText(texts::programTitle));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture(this), 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  auto* link = new SiteLink(qText(texts::siteLinkText), this);
  row->addWidget(link);
  row->addStretch(1);
  // Supplies both the state of the box and the display time, so it has to run before the box and
  // the timer are set up.
  const SplashView shown = openSplash(session);
  auto* disable = new QCheckBox(qText(texts::splashDisableText), this);
  disable->setChecked(shown.boxTicked);
  row->addWidget(disable);
  layout->addLayout(row);
  // Ties the window to the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(link, &SiteLink::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(texts::siteAddress))); });
  // Each click flips the setting; it is saved when the splash closes.
  connect(disable, &QCheckBox::clicked, this,
          [disable] { disable->setChecked(toggleSplashOnSplash(session).boxTicked); });

  auto* timer = new QTimer(this);
  timer->setObjectName("splashTimer");
  timer->setSingleShot(true);
  timer->setInterval(shown.closeAfterMilliseconds);
  // The settings are saved before the window goes; the start-up goes on with the answer.
  connect(timer, &QTimer::timeout, this, [this] {
    // `next` must be set before accept(), which ends exec(): startCorvane reads it right after
    // that and takes its next step from it.
    next = closeSplash(session);
    accept();
  });
  timer->start();
  // Comes last, when the layout holds all its contents and the natural size is known.
  centreOnScreen(this);
}

// QDialog sends Escape and close requests here. Doing nothing keeps the splash open until the
// timer calls accept(), so the start-up does not go on without `next`.
void SplashWindow::reject() {}

AboutWindow::AboutWindow() {
  setObjectName("about");
  setWindowTitle(qText(texts::aboutTitle));
  // Also applies when OK calls accept(), so the window must be created with new, and holders of a
  // pointer to it must expect it to vanish.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture(this), 0, Qt::AlignHCenter);
  auto* credits = new QGroupBox(qText(texts::creditsGroup), this);
  auto* lines = new QVBoxLayout(credits);
  for (const char* line : texts::credits) {
    auto* label = new QLabel(qText(line), credits);
    label->setAlignment(Qt::AlignCenter);
    lines->addWidget(label);
  }
  layout->addWidget(credits);
  auto* buttons = new QDialogButtonBox(this);
  buttons->setCenterButtons(true);
  QPushButton* ok = buttons->addButton(qText(texts::okText), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  centreOnScreen(this);
}
